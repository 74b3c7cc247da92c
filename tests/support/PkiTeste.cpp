/*
 * Makes the test PKI with OpenSSL: two self-signed authorities, a server certificate from each,
 * client certificates as PEM and PKCS#12, and broken variants (expired, from the other authority,
 * without key, truncated, legacy ciphers). Padrao settles the folder and paths, then takes an
 * exclusive flock and creates the files only when the "pronto" marker is missing; the first
 * process builds them and later ones reuse them. Pedido describes a certificate and Emitir turns
 * it into a signed X509. CriarLoja issues more client certificates from the CA files saved in that
 * folder.
 */
#include "tests/support/PkiTeste.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509v3.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/SaidaComando.h"

namespace fs = std::filesystem;

namespace {

// Bump when what is made here changes, so an old folder is not reused.
constexpr const char* Versao = "v1";

using Chave = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

// Every OpenSSL failure here ends as a runtime_error naming the step, path or value that failed.
void Exigir(bool ok, const char* oque) {
    if (!ok) throw std::runtime_error(std::string("PKI de teste: falha em ") + oque);
}

// A fresh 2048-bit RSA key on each call; certificates made with the same Chave share that key.
Chave NovaChave() { return Chave(EVP_RSA_gen(2048), EVP_PKEY_free); }

struct Pedido {
    std::vector<std::pair<const char*, std::string>> Nome;  // most general first: C, O, OU, CN
    long Inicio = -86400;                                   // seconds from now
    long Fim = 3650L * 86400;
    long Serie = 1;
    bool Ca = false;
    std::string Uso;                 // extendedKeyUsage
    std::string NomesAlternativos;   // subjectAltName in OpenSSL's configuration syntax
};

// Parses `valor` in OpenSSL's extension configuration syntax, with `emissor` as the issuer that an
// authority key identifier of "keyid" reads from. A value that does not parse throws, naming the
// value. X509_add_ext stores its own copy, so the parsed extension is freed here.
void Extensao(X509* x, X509* emissor, int nid, const std::string& valor) {
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, emissor, x, nullptr, nullptr, 0);
    X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor.c_str());
    Exigir(e != nullptr, valor.c_str());
    X509_add_ext(x, e, -1);
    X509_EXTENSION_free(e);
}

// With no emissor the certificate is self-signed: its issuer name is its own subject, extensions
// take it as their own issuer, and its own key signs it. Otherwise the issuer name comes from
// emissor and the signature from chaveEmissor, which must be that authority's key.
Cert Emitir(const Pedido& p, EVP_PKEY* chave, X509* emissor, EVP_PKEY* chaveEmissor) {
    Cert x(X509_new(), X509_free);
    // The value 2 means X.509 v3, which the extensions below require.
    X509_set_version(x.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x.get()), p.Serie);
    // Validity is given as offsets from now; the Pedido defaults run from a day ago to 3650 days
    // ahead.
    X509_gmtime_adj(X509_getm_notBefore(x.get()), p.Inicio);
    X509_gmtime_adj(X509_getm_notAfter(x.get()), p.Fim);
    X509_NAME* nome = X509_get_subject_name(x.get());
    for (const auto& [campo, valor] : p.Nome)
        X509_NAME_add_entry_by_txt(nome, campo, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(valor.c_str()),
                                   -1, -1, 0);
    X509* raiz = emissor ? emissor : x.get();
    X509_set_issuer_name(x.get(), X509_get_subject_name(raiz));
    X509_set_pubkey(x.get(), chave);
    // Added first in both branches: certificates later issued by this one take their authority key
    // identifier from it.
    Extensao(x.get(), raiz, NID_subject_key_identifier, "hash");
    if (p.Ca) {
        Extensao(x.get(), raiz, NID_basic_constraints, "critical,CA:TRUE");
        Extensao(x.get(), raiz, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        Extensao(x.get(), raiz, NID_authority_key_identifier, "keyid");
        Extensao(x.get(), raiz, NID_basic_constraints, "CA:FALSE");
        Extensao(x.get(), raiz, NID_key_usage, "critical,digitalSignature,nonRepudiation,keyEncipherment");
        Extensao(x.get(), raiz, NID_ext_key_usage, p.Uso);
    }
    if (!p.NomesAlternativos.empty()) Extensao(x.get(), raiz, NID_subject_alt_name, p.NomesAlternativos);
    // A SHA-256 signature, made with the issuer's key or, when self-signed, with the certificate's
    // own key.
    Exigir(X509_sign(x.get(), chaveEmissor ? chaveEmissor : chave, EVP_sha256()) > 0, "X509_sign");
    return x;
}

template <class F>
void GravarBio(const std::string& caminho, F escrever) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(caminho.c_str(), "wb"), BIO_free);
    Exigir(bio && escrever(bio.get()), caminho.c_str());
}

void GravarCert(const std::string& caminho, X509* x) {
    GravarBio(caminho, [x](BIO* b) { return PEM_write_bio_X509(b, x) == 1; });
}

void GravarChave(const std::string& caminho, EVP_PKEY* k) {
    GravarBio(caminho, [k](BIO* b) {
        // The key is written unencrypted, with no cipher and no password.
        return PEM_write_bio_PrivateKey(b, k, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
}

// Modern PFX (AES-256, PBKDF2, SHA-256 MAC); the key may be absent.
void GravarPfx(const std::string& caminho, EVP_PKEY* chave, X509* cert, X509* ca) {
    // The chain holds the CA only when one is given. Freeing the stack afterwards does not free
    // the certificates it held.
    STACK_OF(X509)* cadeia = sk_X509_new_null();
    if (ca) sk_X509_push(cadeia, ca);
    // Every PFX uses the password Senha and the friendly name "teste". The zero algorithm and
    // iteration arguments take OpenSSL's defaults.
    PKCS12* p12 = PKCS12_create(TPkiTeste::Senha, "teste", chave, cert, cadeia, 0, 0, 0, 0, 0);
    sk_X509_free(cadeia);
    Exigir(p12 != nullptr, "PKCS12_create");
    GravarBio(caminho, [p12](BIO* b) { return i2d_PKCS12_bio(b, p12) == 1; });
    PKCS12_free(p12);
}

// The twelve digits of the base followed by the two check digits.
std::string ComDigitosCNPJ(const std::string& base) {
    // Two rounds of a mod-11 check. Weights run from 2 to 9 starting at the rightmost digit, then
    // cycle back to 2. A remainder below 2 gives 0, otherwise 11 minus the remainder. The first
    // digit found is appended, so the second round weighs 13 digits.
    std::string c = base;
    for (int rodada = 0; rodada < 2; ++rodada) {
        int soma = 0, peso = 2;
        for (int i = static_cast<int>(c.size()) - 1; i >= 0; --i) {
            soma += (c[i] - '0') * peso;
            peso = peso == 9 ? 2 : peso + 1;
        }
        int d = soma % 11 < 2 ? 0 : 11 - soma % 11;
        c += static_cast<char>('0' + d);
    }
    return c;
}

// The default member initializer makes the key when an Autoridade is constructed; the certificate
// stays empty until NovaAutoridade issues it.
struct Autoridade {
    Chave chave = NovaChave();
    Cert cert{nullptr, X509_free};
};

// A self-signed CA under C=BR, O=ICP-Brasil and the given common name.
Autoridade NovaAutoridade(const std::string& nome) {
    Autoridade a;
    Pedido p;
    p.Nome = {{"C", "BR"}, {"O", "ICP-Brasil"}, {"CN", nome}};
    p.Ca = true;
    a.cert = Emitir(p, a.chave.get(), nullptr, nullptr);
    return a;
}

// Uses the Pedido default validity; only the name, serial and extended key usage are set here.
Pedido PedidoCliente(const std::string& nomeComum, long serie) {
    Pedido p;
    p.Nome = {{"C", "BR"}, {"O", "ICP-Brasil"}, {"OU", "Certificado PJ A1"}, {"CN", nomeComum}};
    p.Serie = serie;
    p.Uso = "clientAuth,emailProtection";
    return p;
}

// Puts the CNPJ into subjectAltName as an otherName PrintableString under the OID shown.
std::string SanCNPJ(const std::string& cnpj) { return "otherName:2.16.76.1.3.3;PRINTABLESTRING:" + cnpj; }

// The main CA's key is saved so that CriarLoja can issue more certificates later; the other
// authority's key is not written.
void Criar(TPkiTeste& pki) {
    const std::string& d = pki.Pasta;
    Autoridade ca = NovaAutoridade("AC TESTE RFB v5");
    Autoridade outra = NovaAutoridade("AC DESCONHECIDA");
    GravarCert(d + "ca.pem", ca.cert.get());
    GravarCert(d + "outra-ca.pem", outra.cert.get());
    GravarChave(d + "ca-chave.pem", ca.chave.get());

    Pedido servidor;
    servidor.Nome = {{"C", "BR"}, {"CN", "127.0.0.1"}};
    servidor.Serie = 2;
    servidor.Uso = "serverAuth";
    servidor.NomesAlternativos = "IP:127.0.0.1";
    Chave chaveServidor = NovaChave();
    // Both server certificates carry the same key, so the two server key files hold identical
    // keys.
    GravarCert(d + "servidor.pem", Emitir(servidor, chaveServidor.get(), ca.cert.get(), ca.chave.get()).get());
    GravarChave(d + "servidor-chave.pem", chaveServidor.get());
    GravarCert(d + "servidor-outra-ca.pem",
               Emitir(servidor, chaveServidor.get(), outra.cert.get(), outra.chave.get()).get());
    GravarChave(d + "servidor-outra-ca-chave.pem", chaveServidor.get());

    // The serial 0x00A1B2C3D4 is the one Preencher records as ClienteSerie "A1B2C3D4". The common
    // name is RazaoSocial:CNPJ.
    Pedido cliente = PedidoCliente(std::string(TPkiTeste::RazaoSocial) + ":" + TPkiTeste::CNPJ, 0x00A1B2C3D4L);
    cliente.NomesAlternativos = SanCNPJ(TPkiTeste::CNPJ);
    Chave chaveCliente = NovaChave();
    Cert certCliente = Emitir(cliente, chaveCliente.get(), ca.cert.get(), ca.chave.get());
    GravarCert(d + "cliente.pem", certCliente.get());
    GravarChave(d + "cliente-chave.pem", chaveCliente.get());
    // cliente.pfx carries the CA in its chain; sem-chave.pfx has neither key nor chain.
    GravarPfx(d + "cliente.pfx", chaveCliente.get(), certCliente.get(), ca.cert.get());
    GravarPfx(d + "sem-chave.pfx", nullptr, certCliente.get(), nullptr);

    // Copies of the client request keep its name, alternative names and key, changing only the
    // serial and, for vencido, a validity from 30 days ago to one day ago.
    Pedido vencido = cliente;
    vencido.Serie = 0x0BAD;
    vencido.Inicio = -30L * 86400;
    vencido.Fim = -86400;
    GravarPfx(d + "vencido.pfx", chaveCliente.get(),
              Emitir(vencido, chaveCliente.get(), ca.cert.get(), ca.chave.get()).get(), ca.cert.get());

    Pedido deOutra = cliente;
    deOutra.Serie = 0x0123;
    GravarPfx(d + "cliente-outra-ca.pfx", chaveCliente.get(),
              Emitir(deOutra, chaveCliente.get(), outra.cert.get(), outra.chave.get()).get(), outra.cert.get());

    Pedido pf = PedidoCliente("FULANO DE TAL", 0x77);
    // Reads PessoaFisicaCPF, so Preencher must have run before Criar. The CPF sits inside the
    // PrintableString between fixed digits.
    pf.NomesAlternativos = "otherName:2.16.76.1.3.1;PRINTABLESTRING:01011980" + pki.PessoaFisicaCPF + "000000000000";
    GravarPfx(d + "pessoa-fisica.pfx", chaveCliente.get(),
              Emitir(pf, chaveCliente.get(), ca.cert.get(), ca.chave.get()).get(), ca.cert.get());

    // corrompido.pfx is the first half of cliente.pfx's bytes, so cliente.pfx must already be
    // written.
    std::ifstream inteiro(d + "cliente.pfx", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(inteiro)), std::istreambuf_iterator<char>());
    std::ofstream(d + "corrompido.pfx", std::ios::binary) << bytes.substr(0, bytes.size() / 2);

    // The legacy file comes from the command line tool, so this process never
    // loads the legacy provider itself.
    SaidaComando("openssl pkcs12 -export -legacy -in " + Aspas(d + "cliente.pem") + " -inkey " +
                 Aspas(d + "cliente-chave.pem") + " -passout " + Aspas(std::string("pass:") + TPkiTeste::Senha) +
                 " -out " + Aspas(d + "legado.pfx"));
}

// Only fills paths and fixed values and writes nothing. It can therefore run before the lock, and
// also for a folder that an earlier run created.
void Preencher(TPkiTeste& pki) {
    const std::string& d = pki.Pasta;
    pki.CaCert = d + "ca.pem";
    pki.OutraCaCert = d + "outra-ca.pem";
    pki.ServidorCert = d + "servidor.pem";
    pki.ServidorChave = d + "servidor-chave.pem";
    pki.ServidorOutraCaCert = d + "servidor-outra-ca.pem";
    pki.ServidorOutraCaChave = d + "servidor-outra-ca-chave.pem";
    pki.ClientePfx = d + "cliente.pfx";
    pki.ClienteCert = d + "cliente.pem";
    pki.ClienteChave = d + "cliente-chave.pem";
    pki.ClienteSerie = "A1B2C3D4";
    pki.ClienteLegadoPfx = d + "legado.pfx";
    pki.ClienteVencidoPfx = d + "vencido.pfx";
    pki.ClienteOutraCaPfx = d + "cliente-outra-ca.pfx";
    pki.SemChavePfx = d + "sem-chave.pfx";
    pki.CorrompidoPfx = d + "corrompido.pfx";
    pki.PessoaFisicaPfx = d + "pessoa-fisica.pfx";
    pki.PessoaFisicaCPF = "12345678909";
}

} // namespace

const TPkiTeste& TPkiTeste::Padrao() {
    // A function-local static is initialized once per process, even across threads. If the
    // initializer throws, the next call tries again.
    static const TPkiTeste pki = [] {
        TPkiTeste p;
        // The folder name carries Versao and the user id, so different users and different
        // versions never share files.
        p.Pasta = (fs::temp_directory_path() / ("pdv-pki-" + std::string(Versao) + "-" + std::to_string(::getuid())))
                      .string() + "/";
        fs::create_directories(p.Pasta);
        Preencher(p);
        // The exclusive flock serializes processes. The one that finds no "pronto" creates
        // everything and writes the marker last, so an interrupted creation is redone by the next
        // process. Closing the descriptor releases the lock.
        const int fd = ::open((p.Pasta + ".trava").c_str(), O_CREAT | O_RDWR, 0600);
        Exigir(fd >= 0 && ::flock(fd, LOCK_EX) == 0, "trava da PKI");
        try {
            if (!fs::exists(p.Pasta + "pronto")) {
                Criar(p);
                std::ofstream(p.Pasta + "pronto") << "ok";
            }
        } catch (...) {
            ::close(fd);
            throw;
        }
        ::close(fd);
        return p;
    }();
    return pki;
}

void TPkiTeste::CriarLoja(const std::string& pasta, int n) {
    // Calling Padrao first makes sure the CA and client key files exist before they are read back.
    const TPkiTeste& pki = Padrao();
    fs::create_directories(pasta);
    auto lerPem = [](const std::string& caminho, auto ler) {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(caminho.c_str(), "rb"), BIO_free);
        return ler(bio.get());
    };
    Cert ca(lerPem(pki.CaCert, [](BIO* b) { return PEM_read_bio_X509(b, nullptr, nullptr, nullptr); }), X509_free);
    Chave chaveCa(lerPem(pki.Pasta + "ca-chave.pem",
                         [](BIO* b) { return PEM_read_bio_PrivateKey(b, nullptr, nullptr, nullptr); }),
                  EVP_PKEY_free);
    Chave chave(lerPem(pki.ClienteChave, [](BIO* b) { return PEM_read_bio_PrivateKey(b, nullptr, nullptr, nullptr); }),
                EVP_PKEY_free);
    // Every store certificate reuses the client key and is issued by the main CA.
    Exigir(ca && chaveCa && chave, "leitura da PKI");
    // With n zero or less, only the folder is created.
    for (int i = 0; i < n; ++i) {
        char base[16];
        // The base is eight digits from 10000000+i followed by 0001. For i=0, "100000000001"
        // weighs to 7, and 11-7 gives 4; the next round weighs to 17, remainder 6, giving 5; the
        // CNPJ is "10000000000145".
        std::snprintf(base, sizeof base, "%08d0001", 10000000 + i);
        const std::string cnpj = ComDigitosCNPJ(base);
        // The common names run from LOJA 1 to LOJA n, and the CNPJ goes only into the alternative
        // names. The serial and the file name share 1000+i.
        Pedido p = PedidoCliente("LOJA " + std::to_string(i + 1), 1000 + i);
        p.NomesAlternativos = SanCNPJ(cnpj);
        GravarPfx(pasta + "/loja" + std::to_string(1000 + i) + ".pfx", chave.get(),
                  Emitir(p, chave.get(), ca.get(), chaveCa.get()).get(), ca.get());
    }
}
