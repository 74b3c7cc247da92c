/*
 * Implements the certificate and crypto class on top of OpenSSL. A certificate is loaded from PFX
 * data, or found by serial number in a folder of PFX files or on a PKCS #11 token, and is then
 * used to hash, sign and verify. FpCert holds the loaded certificate and FpPFXData holds the PFX
 * bytes of one found in the folder; DescarregarCertificado clears both. LerCertificadosStore lists
 * what the folder and the tokens offer, and SelecionarCertificado lets the user pick one and
 * returns its serial.
 */
#include "fiscal/ssl/FiscDFeCryptOpenSSL.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "fiscal/base/FiscBase64.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "fiscal/ssl/FiscTokenPKCS11.h"
#include "platform/FormatBR.h"
#include "platform/ui/Dialogs.h"

namespace fs = std::filesystem;

namespace {

using MdCtx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

} // namespace

const TCertificadoOpenSSL* TDFeCryptOpenSSL::CertContext() {
    // This call may load the certificate. The pointer stays owned by this object and is no longer
    // valid after DescarregarCertificado.
    CarregarCertificadoSeNecessario();
    return FpCert.get();
}

std::string TDFeCryptOpenSSL::CertPFXData() {
    // PFX bytes read from the folder take precedence over the facade's own data.
    if (!FpPFXData.empty()) return FpPFXData;
    CarregarCertificadoSeNecessario();
    if (!FpDFeSSL.DadosPFX().empty()) return FpDFeSSL.DadosPFX();
    // Reached when neither source holds PFX bytes.
    throw EFiscDFeExceptionNoPrivateKey("Certificado não permite Exportar Chave Privada.");
}

void TDFeCryptOpenSSL::CarregarCertificadoDeDadosPFX() {
    FpCert = TCertificadoOpenSSL::DePFX(FpDFeSSL.DadosPFX(), FpDFeSSL.Senha());
}

bool TDFeCryptOpenSSL::PastaExiste() const {
    std::error_code ec;
    return fs::is_directory(FpDFeSSL.PastaStore(), ec);
}

std::vector<std::string> TDFeCryptOpenSSL::ArquivosDaStore() const {
    const std::string pasta = FpDFeSSL.PastaStore();
    std::error_code ec;
    // A missing folder raises here, so callers that can do without it check PastaExiste first.
    if (!fs::is_directory(pasta, ec)) throw EFiscDFeException("Pasta de certificados não encontrada: " + pasta);
    std::vector<std::string> arquivos;
    for (const auto& e : fs::directory_iterator(pasta, ec)) {
        // Extensions are compared in lower case, so ".PFX" and ".P12" count too.
        const std::string ext = fiscstr::Lower(e.path().extension().string());
        if (e.is_regular_file() && (ext == ".pfx" || ext == ".p12")) arquivos.push_back(e.path().string());
    }
    // Sorted so that searches and listings visit files in a stable order; in a search, the first
    // file whose serial matches wins.
    std::sort(arquivos.begin(), arquivos.end());
    return arquivos;
}

// A file the password does not open is not this certificate. The tokens are
// looked at after the folder; a missing folder is an error only when no token
// holds the certificate either.
void TDFeCryptOpenSSL::CarregarCertificadoDeNumeroSerie() {
    const std::string serie = FpDFeSSL.NumeroSerie();
    const bool temPasta = PastaExiste();
    if (temPasta) {
        // Every file is opened with the same password. A file that the password does not open, or
        // that is not a PFX, raises and is skipped by the catch.
        for (const auto& arquivo : ArquivosDaStore()) {
            std::string dados = fiscstr::BytesDoArquivo(arquivo);
            try {
                auto cert = TCertificadoOpenSSL::DePFX(dados, FpDFeSSL.Senha());
                if (!MesmoNumeroSerie(cert->NumeroSerie(), serie)) continue;
                FpCert = std::move(cert);
                // The bytes are kept so that CertPFXData can return them later.
                FpPFXData = std::move(dados);
                return;
            } catch (const EFiscDFeException&) {
            }
        }
    }
    // Only the tokens' public certificates are compared here; the key is fetched once a serial
    // matches.
    TTokensPKCS11 tokens;
    for (const TCertificadoNoToken& c : tokens.Certificados()) {
        auto publico = TCertificadoOpenSSL::DeDER(c.DER);
        if (publico && MesmoNumeroSerie(publico->NumeroSerie(), serie)) {
            CarregarDoToken(c);
            return;
        }
    }
    // Called only to raise the folder-not-found error when neither a folder nor a token held the
    // certificate.
    if (!temPasta) ArquivosDaStore();
    throw EFiscDFeException("Certificado Série: \"" + serie + "\", não encontrado!");
}

// The PIN is the facade's password when one is set, else the user types it;
// a wrong password is forgotten so that it is not presented again.
void TDFeCryptOpenSSL::CarregarDoToken(const TCertificadoNoToken& c) {
    std::string pin = FpDFeSSL.Senha();
    const bool daSenha = !pin.empty();
    // A cancelled dialog and an empty PIN both raise.
    if (!daSenha && (!Dialogs().InputText("PIN do Certificado",
                                          "Informe o PIN do token \"" + c.Token + "\" do certificado:", true, pin) ||
                     pin.empty()))
        throw EFiscDFeException("PIN do Certificado não informado");
    try {
        FpCert = CarregarCertificadoDoToken(c, pin);
    } catch (const EFiscDFeException&) {
        // The PIN copy is wiped on both the failing and the succeeding path.
        OPENSSL_cleanse(pin.data(), pin.size());
        // Only a password that came from the facade is cleared; a typed PIN was never stored.
        if (daSenha) FpDFeSSL.SetSenha("");
        throw;
    }
    OPENSSL_cleanse(pin.data(), pin.size());
}

void TDFeCryptOpenSSL::LerDadosCertificado() {
    if (!FpCert) throw EFiscDFeException("Certificado Digital não Carregado!");
    FpCert->LerDados(FpDadosCertificado);
    // A key on a token means A3, a key from a PFX means A1, and a certificate without a key is
    // unknown.
    FpDadosCertificado.Tipo = FpCert->ChaveNoToken() ? tpcA3 : FpCert->ChavePrivada() ? tpcA1 : tpcDesconhecido;
    FpCertificadoLido = true;
}

std::string TDFeCryptOpenSSL::Versao() { return OpenSSL_version(OPENSSL_VERSION); }

const EVP_MD* TDFeCryptOpenSSL::Algoritmo(TSSLDgst Digest) const {
    const char* nome = nullptr;
    switch (Digest) {
    case dgstMD2: nome = "MD2"; break;
    case dgstMD4: nome = "MD4"; break;
    case dgstMD5: nome = "MD5"; break;
    case dgstSHA:
    // dgstSHA and dgstSHA1 both map to SHA-1; any value not listed here leaves nome null and
    // raises below.
    case dgstSHA1: nome = "SHA1"; break;
    case dgstSHA256: nome = "SHA256"; break;
    case dgstSHA512: nome = "SHA512"; break;
    default: break;
    }
    const EVP_MD* md = nome ? EVP_get_digestbyname(nome) : nullptr;
    ERR_clear_error();
    if (!md) throw EFiscDFeException("Digest " + DgstToStr(Digest) + " não suportado em " + ClassName());
    return md;
}

std::string TDFeCryptOpenSSL::CalcHash(const std::string& dados, TSSLDgst Digest, bool Assina) {
    const EVP_MD* md = Algoritmo(Digest);
    // Without Assina, the raw digest bytes are returned (32 for SHA256), not hex or Base64.
    if (!Assina) {
        unsigned char resumo[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        if (!EVP_Digest(dados.data(), dados.size(), resumo, &n, md, nullptr))
            throw EFiscDFeException("Falha ao calcular o Digest " + DgstToStr(Digest));
        return std::string(reinterpret_cast<char*>(resumo), n);
    }
    CarregarCertificadoSeNecessario();
    if (!FpCert || !FpCert->ChavePrivada())
        throw EFiscDFeExceptionNoPrivateKey("Certificado carregado não possui Chave Privada para assinar");
    MdCtx ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t n = 0;
    const std::string falha = FpCert->ChaveNoToken()
                                  ? "Falha ao assinar com a chave do token ou cartão. Verifique se está conectado."
                                  : "Falha ao assinar com a Chave Privada do Certificado";
    // RSA PKCS #1 v1.5: the signature is as long as the key, leading zero bytes included.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, md, nullptr, FpCert->ChavePrivada()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(dados.data()), dados.size()) != 1) {
        ERR_clear_error();
        throw EFiscDFeException(falha);
    }
    // The first EVP_DigestSign call, with a null buffer, only set n to the maximum length. This
    // second call writes the signature and sets n to its actual length, which resize then applies.
    std::string assinatura(n, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(assinatura.data()), &n,
                       reinterpret_cast<const unsigned char*>(dados.data()), dados.size()) != 1) {
        ERR_clear_error();
        throw EFiscDFeException(falha);
    }
    assinatura.resize(n);
    return assinatura;
}

bool TDFeCryptOpenSSL::ValidarHash(const std::string& dados, TSSLDgst Digest, const std::string& Hash,
                                   bool Assinado) {
    const EVP_MD* md = Algoritmo(Digest);
    if (!Assinado) {
        // Checked for length first, so a Hash of any other size never matches, then compared in
        // constant time.
        const std::string resumo = CalcHash(dados, Digest, false);
        return resumo.size() == Hash.size() && CRYPTO_memcmp(resumo.data(), Hash.data(), Hash.size()) == 0;
    }
    // Verification needs only the public key, so a loaded public certificate is enough.
    if (!FpCert) CarregarCertificado();
    MdCtx ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_PKEY* chave = X509_get0_pubkey(FpCert->Certificado());
    const bool ok = ctx && chave && EVP_DigestVerifyInit(ctx.get(), nullptr, md, nullptr, chave) == 1 &&
                    EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(Hash.data()), Hash.size(),
                                     reinterpret_cast<const unsigned char*>(dados.data()), dados.size()) == 1;
    // A failed verification returns false instead of raising.
    ERR_clear_error();
    return ok;
}

void TDFeCryptOpenSSL::DescarregarCertificado() {
    FpCert.reset();
    FpPFXData.clear();
    TDFeSSLCryptClass::DescarregarCertificado();
}

std::string TDFeCryptOpenSSL::SelecionarCertificado() {
    // The current certificate is unloaded before the listing and again after the choice, so none
    // stays loaded.
    DescarregarCertificado();
    LerCertificadosStore();
    std::vector<std::string> itens;
    for (const TDadosCertificado& d : FpListaCertificados)
        itens.push_back(d.RazaoSocial + " - " + d.CNPJ + " - Validade: " + FormatBR::Data(d.DataVenc) +
                        " - Série: " + d.NumeroSerie);
    const std::optional<int> escolha =
        Dialogs().ChooseItem("Selecione um Certificado", "Selecione o Certificado que deseja utilizar:", itens);
    // Cancelling the dialog gives an empty serial.
    const std::string serie = escolha ? FpListaCertificados[*escolha].NumeroSerie : std::string();
    DescarregarCertificado();
    return serie;
}

// Every PFX of the folder that the password opens (the others are kept
// apart, with whether the password was refused), then the certificates of
// the tokens present.
void TDFeCryptOpenSSL::LerCertificadosStore() {
    FpListaCertificados.Clear();
    FpPFXNaoAbertos.clear();
    const bool temPasta = PastaExiste();
    if (temPasta) {
        for (const auto& arquivo : ArquivosDaStore()) {
            const std::string dados = fiscstr::BytesDoArquivo(arquivo);
            try {
                TCertificadoOpenSSL::DePFX(dados, FpDFeSSL.Senha())->LerDados(FpListaCertificados.New());
            } catch (const EFiscDFeException&) {
                // Each file that does not open is kept with whether its password was refused, so a
                // wrong password can be told apart from other failures.
                FpPFXNaoAbertos.push_back({arquivo, TCertificadoOpenSSL::SenhaRecusada(dados, FpDFeSSL.Senha())});
            }
        }
    }
    TTokensPKCS11 tokens;
    const auto doToken = tokens.Certificados();
    // Token certificates are listed from their public part only, so no PIN is asked here.
    for (const TCertificadoNoToken& c : doToken)
        if (auto publico = TCertificadoOpenSSL::DeDER(c.DER)) publico->LerDados(FpListaCertificados.New());
    // Raises the folder error only when there is no folder and no token certificate either.
    if (!temPasta && doToken.empty()) ArquivosDaStore();
}

bool TDFeCryptOpenSSL::CarregarCertificadoPublico(const std::string& DadosX509Base64) {
    DescarregarCertificado();
    // Base64 that does not decode to a DER certificate leaves FpCert null and returns false.
    FpCert = TCertificadoOpenSSL::DeDER(DecodificarBase64(DadosX509Base64));
    if (!FpCert) return false;
    FpCert->LerDados(FpDadosCertificado);
    // True only when the decoded certificate yields a subject name.
    return !FpDadosCertificado.SubjectName().empty();
}
