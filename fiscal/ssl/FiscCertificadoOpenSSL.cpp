/*
 * Wraps one certificate in OpenSSL. DePFX decodes PKCS #12 data, checks the password against its
 * MAC and then extracts the key, certificate and chain. DeDER builds a certificate without a key,
 * and DeToken builds one with a key from outside. LerDados reads the serial, the SHA-1 thumbprint,
 * the names, the validity dates and a CNPJ or CPF from the ICP-Brasil alternative names. The
 * object owns its X509, key and chain and frees them in its destructor.
 */
#include "fiscal/ssl/FiscCertificadoOpenSSL.h"
#include "platform/Hexa.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <mutex>

#include "fiscal/base/FiscBase64.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscStrUtil.h"

namespace {

const char* const PrefixoPFX = "PFXDataToCertContextWinApi: ";

// Loaded for the life of the process; the default provider stays available
// beside the legacy one.
void CarregarProvedores() {
    [[maybe_unused]] static OSSL_PROVIDER* legado = nullptr;
    [[maybe_unused]] static OSSL_PROVIDER* padrao = nullptr;
    static std::once_flag feito;
    std::call_once(feito, [] {
        legado = OSSL_PROVIDER_load(nullptr, "legacy");
        padrao = OSSL_PROVIDER_load(nullptr, "default");
        // A provider that fails to load leaves its handle null; only the errors it queued are
        // cleared.
        ERR_clear_error();
    });
}

using PKCS12Ptr = std::unique_ptr<PKCS12, decltype(&PKCS12_free)>;

// The PKCS #12 structure of the data; null when they are not one.
PKCS12Ptr LerPKCS12(std::string_view dados) {
    const auto* p = reinterpret_cast<const unsigned char*>(dados.data());
    // Null results both for bytes that are not PKCS #12 and for truncated ones.
    return PKCS12Ptr(d2i_PKCS12(nullptr, &p, static_cast<long>(dados.size())), PKCS12_free);
}

// Whether the password passes the PFX's integrity check (an empty one may
// also be no password at all); a PFX without the check takes any.
bool SenhaConfere(PKCS12* p12, const std::string& senha) {
    // Checked in this order: a PFX without a MAC accepts any password; otherwise the given
    // password is tried, and for an empty one the null form is tried next.
    const bool confere = !PKCS12_mac_present(p12) ||
                         PKCS12_verify_mac(p12, senha.c_str(), static_cast<int>(senha.size())) ||
                         (senha.empty() && PKCS12_verify_mac(p12, nullptr, 0));
    // Refused MAC checks leave queued errors, which CodigoErroOpenSSL would otherwise report
    // later.
    if (!confere) ERR_clear_error();
    return confere;
}

std::string CodigoErroOpenSSL() {
    char buf[16];
    // The last queued error, masked to 32 bits and written as eight hex digits; for example,
    // 0x1A2B gives "00001A2B".
    std::snprintf(buf, sizeof buf, "%08lX", ERR_peek_last_error() & 0xFFFFFFFFUL);
    return buf;
}

// Subject and issuer as X.500 text, most specific part first: "CN=..., OU=..., C=BR".
std::string NomeX500(const X509_NAME* nome) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    // XN_FLAG_DN_REV reverses the order of the name's parts, XN_FLAG_FN_SN uses short field names
    // such as CN, and control characters are escaped.
    const unsigned long flags = ASN1_STRFLGS_UTF8_CONVERT | ASN1_STRFLGS_ESC_CTRL | XN_FLAG_SEP_CPLUS_SPC |
                                XN_FLAG_DN_REV | XN_FLAG_FN_SN;
    if (X509_NAME_print_ex(bio.get(), nome, 0, flags) < 0) return {};
    char* dados = nullptr;
    long n = BIO_get_mem_data(bio.get(), &dados);
    // A memory BIO's data are not zero-terminated, so the length n bounds the copy.
    return std::string(dados, static_cast<size_t>(n));
}

TDateTime DataLocal(const ASN1_TIME* t) {
    std::tm tm{};
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1) return TDateTime();
    // ASN.1 times are UTC, so timegm reads them as UTC before they are converted to local time. An
    // absent or unreadable time gives a zero TDateTime.
    return UnixToLocal(timegm(&tm));
}

// The value of an ICP-Brasil "other name" of the alternative names.
std::string OutroNome(const X509* cert, const char* oid) {
    auto* nomes = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
    if (!nomes) return {};
    std::string valor;
    // The loop stops at the first other-name with the OID that yields a non-empty value.
    for (int i = 0; i < sk_GENERAL_NAME_num(nomes) && valor.empty(); ++i) {
        const GENERAL_NAME* g = sk_GENERAL_NAME_value(nomes, i);
        if (g->type != GEN_OTHERNAME) continue;
        char texto[64];
        OBJ_obj2txt(texto, sizeof texto, g->d.otherName->type_id, 1);
        const ASN1_TYPE* v = g->d.otherName->value;
        // Only string-typed values are read, because boolean, object and null values carry no
        // asn1_string.
        if (std::string(texto) != oid || !v || v->type == V_ASN1_BOOLEAN || v->type == V_ASN1_OBJECT ||
            v->type == V_ASN1_NULL)
            continue;
        const ASN1_STRING* s = v->value.asn1_string;
        std::string bytes(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                          static_cast<size_t>(ASN1_STRING_length(s)));
        // The value is cut at its first zero byte and then trimmed.
        valor = fiscstr::Trim(bytes.substr(0, bytes.find('\0')));
    }
    GENERAL_NAMES_free(nomes);
    return valor;
}

std::string CNPJDasExtensoes(const X509* cert) {
    std::string cnpj = OutroNome(cert, "2.16.76.1.3.3");
    // Only the first 14 characters of the company value are kept.
    if (!cnpj.empty()) return cnpj.substr(0, 14);
    std::string pf = OutroNome(cert, "2.16.76.1.3.1");
    // For a person, up to eleven characters after the first eight are taken. A value of 12
    // characters gives 4 characters, and a value of 8 or fewer gives an empty string.
    return pf.size() > 8 ? pf.substr(8, 11) : std::string();
}

std::string SemZerosAEsquerda(std::string_view s) {
    std::string r;
    for (char c : s)
        if (c != ' ') r += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Blanks are dropped, letters are upper-cased and whole "00" pairs are removed from the front.
    // For example, "00 0a 1b" becomes "000A1B" and then "0A1B".
    size_t i = 0;
    while (i + 2 <= r.size() && r.compare(i, 2, "00") == 0) i += 2;
    return r.substr(i);
}

} // namespace

std::unique_ptr<TCertificadoOpenSSL> TCertificadoOpenSSL::DePFX(std::string_view dados, std::string_view senha) {
    CarregarProvedores();
    ERR_clear_error();
    const PKCS12Ptr p12 = LerPKCS12(dados);
    if (!p12) throw EFiscDFeException(std::string(PrefixoPFX) + "DadosPFX informado não são válidos");
    const std::string pass(senha);
    // Checking the MAC first gives a wrong password its own message before PKCS12_parse runs.
    if (!SenhaConfere(p12.get(), pass)) throw EFiscDFeException(std::string(PrefixoPFX) + "Senha informada está errada");
    std::unique_ptr<TCertificadoOpenSSL> c(new TCertificadoOpenSSL);
    // PKCS12_parse writes into c's members, so c's destructor frees whatever was set if a later
    // step raises.
    if (!PKCS12_parse(p12.get(), pass.c_str(), &c->FChave, &c->FCert, &c->FCadeia)) {
        std::string codigo = CodigoErroOpenSSL();
        ERR_clear_error();
        throw EFiscDFeException(std::string(PrefixoPFX) + "Falha em \"PFXImportCertStore\" Erro: " + codigo);
    }
    // A PFX whose certificate does not belong to its private key is refused, as is one that lacks
    // either part.
    if (!c->FChave || !c->FCert || X509_check_private_key(c->FCert, c->FChave) != 1) {
        ERR_clear_error();
        throw EFiscDFeException(std::string(PrefixoPFX) + "Falha ao localizar o Certificado com a Chave Privada.");
    }
    return c;
}

bool TCertificadoOpenSSL::SenhaRecusada(std::string_view dados, std::string_view senha) {
    CarregarProvedores();
    const PKCS12Ptr p12 = LerPKCS12(dados);
    // Data that are not a PFX count as not refused.
    const bool recusada = p12 && !SenhaConfere(p12.get(), std::string(senha));
    ERR_clear_error();
    return recusada;
}

std::unique_ptr<TCertificadoOpenSSL> TCertificadoOpenSSL::DeDER(std::string_view der) {
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    ERR_clear_error();
    if (!cert) return nullptr;
    std::unique_ptr<TCertificadoOpenSSL> c(new TCertificadoOpenSSL);
    c->FCert = cert;
    return c;
}

std::unique_ptr<TCertificadoOpenSSL> TCertificadoOpenSSL::DeToken(std::string_view der, EVP_PKEY* chave,
                                                                  std::shared_ptr<void> sessao) {
    auto c = DeDER(der);
    if (!c) {
        // DeToken owns the key in every case, so the key is freed here when no certificate can be
        // built.
        EVP_PKEY_free(chave);
        return nullptr;
    }
    c->FChave = chave;
    c->FSessao = std::move(sessao);
    return c;
}

// FSessao is a member, destroyed only after this body has freed the key, so the token handle stays
// valid while the key is released.
TCertificadoOpenSSL::~TCertificadoOpenSSL() {
    X509_free(FCert);
    EVP_PKEY_free(FChave);
    sk_X509_pop_free(FCadeia, X509_free);
}

std::string TCertificadoOpenSSL::NumeroSerie() const {
    const ASN1_INTEGER* serie = X509_get0_serialNumber(FCert);
    // The serial's stored bytes, written as hex by ParaHexa.
    return ParaHexa(ASN1_STRING_get0_data(serie), static_cast<size_t>(ASN1_STRING_length(serie)));
}

std::string TCertificadoOpenSSL::DER() const {
    unsigned char* buf = nullptr;
    // Given a null buffer, i2d_X509 allocates buf itself; the bytes are copied out and buf is
    // freed with OPENSSL_free.
    int n = i2d_X509(FCert, &buf);
    if (n <= 0) return {};
    std::string der(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
    OPENSSL_free(buf);
    return der;
}

void TCertificadoOpenSSL::LerDados(TDadosCertificado& dados) const {
    dados.Clear();
    dados.NumeroSerie = NumeroSerie();
    unsigned char sha1[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // The thumbprint is the SHA-1 of the certificate; it stays empty if the digest fails.
    if (X509_digest(FCert, EVP_sha1(), sha1, &n)) dados.ThumbPrint = ParaHexa(sha1, n);
    dados.SetSubjectName(NomeX500(X509_get_subject_name(FCert)));
    // A CNPJ taken from the subject name wins; the alternative names are read only when
    // SetSubjectName left it empty.
    if (dados.CNPJ.empty()) dados.CNPJ = CNPJDasExtensoes(FCert);
    dados.DataVenc = DataLocal(X509_get0_notAfter(FCert));
    dados.DataInicioValidade = DataLocal(X509_get0_notBefore(FCert));
    dados.SetIssuerName(NomeX500(X509_get_issuer_name(FCert)));
    dados.DERBase64 = CodificarBase64(DER());
}

// "00AB" and "ab" match, because the leading pair is compared away.
bool MesmoNumeroSerie(std::string_view a, std::string_view b) { return SemZerosAEsquerda(a) == SemZerosAEsquerda(b); }
