/*
 * Loads the facade's certificate from the source that is set and serves its data; this base class
 * raises for every operation a real back-end must supply. CarregarCertificado picks the source,
 * the CarregarCertificadoDe methods bring the PFX bytes into the facade's DadosPFX, and
 * LerDadosCertificado then fills FpDadosCertificado. The URL source reads and writes the facade's
 * private fields directly so that its setters, which empty the other sources and unload, stay out
 * of the way. FpCertificadoLido becomes true only when a whole load has succeeded.
 */
#include "fiscal/ssl/FiscDFeSSLCryptClass.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/ArquivoAtomico.h"
#include "platform/ArquivoPrivado.h"
#include "platform/Exception.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/ssl/FiscDFeSSL.h"

namespace fs = std::filesystem;

std::string TDFeSSLCryptClass::CertPFXData() { return FpDFeSSL.DadosPFX(); }

namespace {

// Raises for an empty path, a missing or non-regular file, or a stream that failed to open;
// otherwise returns every byte of the file, read in binary mode.
std::string LerArquivoExistente(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    if (caminho.empty() || !fs::is_regular_file(caminho) || !f)
        throw EFiscDFeException("Arquivo: " + caminho + " não encontrado");
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Both times are cut to whole days of the system clock, so a file written earlier on the current
// day counts as today's, and a later timestamp also counts.
bool ArquivoDeHoje(const std::string& caminho) {
    const auto hoje = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    const auto data = std::chrono::floor<std::chrono::days>(
        std::chrono::file_clock::to_sys(fs::last_write_time(caminho)));
    return data >= hoje;
}

} // namespace

void TDFeSSLCryptClass::CarregarCertificadoDeArquivoPFX() {
    FpDFeSSL.SetDadosPFX(LerArquivoExistente(FpDFeSSL.ArquivoPFX()));
    CarregarCertificadoDeDadosPFX();
}

// ArquivoPFX is the cache of the download: while the cached certificate has
// more than 15 days left it is used; after that, one download a day at most.
void TDFeSSLCryptClass::CarregarCertificadoDeURLPFX() {
    // Copies are taken because the fields are overwritten and restored below.
    const std::string cache = FpDFeSSL.FArquivoPFX;
    const std::string url = FpDFeSSL.FURLPFX;
    const std::string dadosAntigos = FpDFeSSL.FDadosPFX;
    std::string cnpjAtual;
    // A cached file is loaded first. Its bytes are placed in FDadosPFX only while it is read, then
    // the old value is put back. For example, a certificate 10 days from expiry whose file was
    // written yesterday goes on to a new download.
    if (!cache.empty() && fs::is_regular_file(cache)) {
        FpDFeSSL.FDadosPFX = LerArquivoExistente(cache);
        CarregarCertificadoDeDadosPFX();
        LerDadosCertificado();
        FpDFeSSL.FDadosPFX = dadosAntigos;
        cnpjAtual = FpDadosCertificado.CNPJ;
        if (FpDadosCertificado.DataVenc - Date() > 15 || ArquivoDeHoje(cache)) return;
    }
    // The download goes out without the client certificate; the flag is turned back on both when
    // HTTPGet throws and after it returns.
    FpDFeSSL.UseCertificateHTTP = false;
    std::string resposta;
    try {
        resposta = FpDFeSSL.HTTPGet(url);
    } catch (...) {
        FpDFeSSL.UseCertificateHTTP = true;
        throw;
    }
    FpDFeSSL.UseCertificateHTTP = true;
    const int status = FpDFeSSL.HTTPResultCode();
    if (status < 200 || status > 202)
        throw EFiscDFeException("Http erro " + std::to_string(status) + ", baixando Certificado de " + url);
    if (resposta.empty()) throw EFiscDFeException("Certificado obtido de " + url + " é inválido");
    // Unlike the cached bytes, the downloaded bytes stay in DadosPFX, and unloading discards the
    // cached certificate's data before the new one is read.
    FpDFeSSL.FDadosPFX = resposta;
    DescarregarCertificado();
    try {
        CarregarCertificadoDeDadosPFX();
        LerDadosCertificado();
    } catch (const std::exception&) {
        // Any std::exception from parsing becomes the same message naming the URL.
        throw EFiscDFeException("Certificado obtido de " + url + " é inválido");
    }
    // The CNPJ check applies only when a cached certificate supplied one.
    if (!cnpjAtual.empty() && FpDadosCertificado.CNPJ != cnpjAtual)
        throw EFiscDFeException("CNPJ do Certificado obtido de " + url + " é diferente do CNPJ atual");
    if (cache.empty()) return;
    std::error_code ec;
    // Folder creation reports into ec and its failure is ignored; the write that follows may still
    // fail.
    if (fs::path(cache).has_parent_path()) CriarPastas(fs::path(cache).parent_path(), ec);
    try {
        arquivo::GravarAtomico(cache, resposta);
    } catch (const Exception&) {
        // the copy only spares the next download
    }
}

// In this class this is the only load that says "não implementado"; the others say "não
// suportado".
void TDFeSSLCryptClass::CarregarCertificadoDeDadosPFX() { NaoSuportado("CarregarCertificadoDeDadosPFX"); }

void TDFeSSLCryptClass::CarregarCertificadoDeNumeroSerie() { NaoSuportado("CarregarCertificadoDeNumeroSerie"); }

// Leaves FpCertificadoLido as it is; DescarregarCertificado resets it.
void TDFeSSLCryptClass::Clear() {
    FpDadosCertificado.Clear();
    FpListaCertificados.Clear();
    FpPFXNaoAbertos.clear();
}

std::string TDFeSSLCryptClass::CalcHash(const std::string&, TSSLDgst, bool) { NaoSuportado("CalcHash"); }

bool TDFeSSLCryptClass::ValidarHash(const std::string&, TSSLDgst, const std::string&, bool) {
    NaoSuportado("ValidarHash");
}

void TDFeSSLCryptClass::DescarregarCertificado() {
    Clear();
    FpCertificadoLido = false;
}

std::string TDFeSSLCryptClass::SelecionarCertificado() { NaoSuportado("SelecionarCertificado"); }

void TDFeSSLCryptClass::LerCertificadosStore() { NaoSuportado("LerCertificadosStore"); }

bool TDFeSSLCryptClass::CarregarCertificadoPublico(const std::string&) {
    NaoSuportado("CarregarCertificadoPublico");
}

void TDFeSSLCryptClass::CarregarCertificado() {
    DescarregarCertificado();
    Clear();
    // When several sources are set, URLPFX comes first, so ArquivoPFX can act as its cache.
    if (!FpDFeSSL.URLPFX().empty())
        CarregarCertificadoDeURLPFX();
    else if (!FpDFeSSL.DadosPFX().empty())
        CarregarCertificadoDeDadosPFX();
    else if (!FpDFeSSL.ArquivoPFX().empty())
        CarregarCertificadoDeArquivoPFX();
    else if (!FpDFeSSL.NumeroSerie().empty())
        CarregarCertificadoDeNumeroSerie();
    else
        throw EFiscDFeException("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !");
    // Runs again after the URL path, which has already read the data, and the flag is set only if
    // no step threw.
    LerDadosCertificado();
    FpCertificadoLido = true;
}

void TDFeSSLCryptClass::CarregarCertificadoSeNecessario() {
    if (!FpCertificadoLido) CarregarCertificado();
}

// Data that already holds a serial number is returned as it is, even when nothing counts as
// loaded.
TDadosCertificado& TDFeSSLCryptClass::DadosCarregados() {
    if (FpDadosCertificado.NumeroSerie.empty() && !FpCertificadoLido) CarregarCertificado();
    return FpDadosCertificado;
}

std::string TDFeSSLCryptClass::CertNumeroSerie() { return DadosCarregados().NumeroSerie; }
TDateTime TDFeSSLCryptClass::CertDataVenc() { return DadosCarregados().DataVenc; }
std::string TDFeSSLCryptClass::CertSubjectName() { return DadosCarregados().SubjectName(); }
std::string TDFeSSLCryptClass::CertRazaoSocial() { return DadosCarregados().RazaoSocial; }
std::string TDFeSSLCryptClass::CertCNPJ() { return DadosCarregados().CNPJ; }
TSSLTipoCertificado TDFeSSLCryptClass::CertTipo() { return DadosCarregados().Tipo; }
std::string TDFeSSLCryptClass::CertIssuerName() { return DadosCarregados().IssuerName(); }
std::string TDFeSSLCryptClass::CertCertificadora() { return DadosCarregados().Certificadora; }

// ClassName is virtual, so a derived back-end's name appears: for example "\"CalcHash\" não
// suportado em: TDFeSSLCryptClass".
void TDFeSSLCryptClass::NaoSuportado(const std::string& operacao) const {
    throw EFiscDFeException("\"" + operacao + "\" não " +
                            (operacao == "CarregarCertificadoDeDadosPFX" ? "implementado" : "suportado") +
                            " em: " + ClassName());
}
