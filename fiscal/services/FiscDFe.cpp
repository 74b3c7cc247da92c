/*
 * Implements the model-neutral fiscal component. The constructor builds the SSL facade and a
 * service-address table whose version look-up calls back into VersaoDoSchema. Iniciar must hand
 * over the settings before any member that reads FConfiguracoes runs. Each service look-up first
 * loads the table from the web-service settings, then delegates to FServicos. Gravar resolves the
 * folder, normalises the XML and writes only changed bytes; every error goes through FazerLog,
 * whose OnGerarLog hook may mark it handled, and otherwise surfaces as EFiscDFeException.
 */
#include "fiscal/services/FiscDFe.h"

#include <filesystem>
#include <fstream>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/services/FiscDFeSchemas.h"
#include "fiscal/services/FiscIntegrador.h"
#include "fiscal/services/FiscMail.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "platform/ArquivoAtomico.h"
#include "platform/ArquivoPrivado.h"

namespace fs = std::filesystem;

namespace {

// Trims, then ensures one trailing '/', e.g. " /dados/xml " becomes "/dados/xml/".
std::string PastaAparadaComBarra(std::string pasta) {
    pasta = fiscstr::Trim(pasta);
    if (pasta.empty() || pasta.back() != '/') pasta += '/';
    return pasta;
}

// A name taken from elsewhere must not climb out of its folder.
void RecusarPartesRelativas(const std::string& NomeArquivo) {
    // Iterating a path yields its components, so "a/../b.xml" gives "a", "..", "b.xml" and is
    // refused on "..".
    for (const fs::path& parte : fs::path(NomeArquivo))
        if (parte == "." || parte == "..") throw EFiscDFeException("Nome de arquivo inválido: " + NomeArquivo);
}

// Whether the file holds exactly these bytes already.
bool TemOsBytes(const fs::path& arquivo, const std::string& bytes) {
    std::error_code erro;
    // The error_code overloads do not throw; a size that differs ends the check before any byte is
    // read, and a failed size query is caught by erro.
    if (!fs::is_regular_file(arquivo, erro) || fs::file_size(arquivo, erro) != bytes.size() || erro) return false;
    std::ifstream entrada(arquivo, std::ios::binary);
    std::string atual(bytes.size(), '\0');
    // A short read fails the stream, so a file that shrank after the size check counts as
    // different.
    return entrada.read(atual.data(), static_cast<std::streamsize>(atual.size())) && atual == bytes;
}

// The file is replaced whole or not at all (arquivo::GravarAtomico); one
// that holds these bytes already is left as it is.
void GravarBytes(const fs::path& arquivo, const std::string& bytes) {
    if (!TemOsBytes(arquivo, bytes)) arquivo::GravarAtomico(arquivo, bytes);
}

}  // namespace

// The lambda captures this, so the table's version look-ups run through VersaoDoSchema and reach a
// derived NomeServicoToNomeSchema.
TFiscDFe::TFiscDFe()
    : FSSL(std::make_unique<TDFeSSL>()),
      FServicos([this](const std::string& servico, double versao) { return VersaoDoSchema(servico, versao); }) {}

// Unlinks from the integration component so it is told through Desligar before this object is
// gone.
TFiscDFe::~TFiscDFe() { SetIntegrador(nullptr); }

void TFiscDFe::SetIntegrador(TFiscIntegrador* integrador) {
    // Setting the same pointer again returns early, so Ligar is not called twice for one link.
    if (integrador == FIntegrador) return;
    if (FIntegrador) FIntegrador->Desligar(this);
    FIntegrador = integrador;
    if (FIntegrador) FIntegrador->Ligar(this);
}

// Replaces any earlier settings, then copies them to the SSL facade.
void TFiscDFe::Iniciar(std::unique_ptr<TConfiguracoes> configuracoes) {
    FConfiguracoes = std::move(configuracoes);
    PassarConfiguracoesAoSSL();
}

// Needs Iniciar's settings in place; the namespace comes from the virtual GetNameSpaceURI, which
// is empty in this base.
void TFiscDFe::PassarConfiguracoesAoSSL() {
    TCertificadosConf& cert = FConfiguracoes->Certificados();
    TWebServicesConf& ws = FConfiguracoes->WebServices();
    TGeralConf& geral = FConfiguracoes->Geral();
    FSSL->SetURLPFX(cert.URLPFX());
    FSSL->SetArquivoPFX(cert.ArquivoPFX());
    FSSL->SetDadosPFX(cert.DadosPFX());
    FSSL->NameSpaceURI = GetNameSpaceURI();
    FSSL->SetNumeroSerie(cert.NumeroSerie());
    FSSL->ProxyHost = ws.ProxyHost();
    FSSL->ProxyPass = ws.ProxyPass();
    FSSL->ProxyPort = ws.ProxyPort();
    FSSL->ProxyUser = ws.ProxyUser();
    FSSL->TimeOut = ws.TimeOut();
    FSSL->TimeOutPorThread = ws.TimeOutPorThread();
    FSSL->SSLType = ws.SSLType();
    FSSL->SetSSLCryptLib(geral.SSLCryptLib());
    FSSL->SetSSLHttpLib(geral.SSLHttpLib());
    FSSL->SetSSLXmlSignLib(geral.SSLXmlSignLib());
}

// ---- service-address table

void TFiscDFe::CarregarIniParams(bool somenteUmaVez) {
    // With the default true, a loaded table is kept; false forces a reload from the settings.
    if (somenteUmaVez && FServicos.IniParamsCarregado()) return;
    TWebServicesConf& ws = FConfiguracoes->WebServices();
    // The params are read only while empty, so a forced reload reuses what was read before.
    if (ws.Params.empty()) ws.LerParams();
    FServicos.ResourceName = ws.ResourceName;
    FServicos.Params = ws.Params;
    // false makes FServicos load from the Params just copied instead of skipping as already
    // loaded.
    FServicos.CarregarIniParams(false);
}

TDFeServicos& TFiscDFe::Servicos() {
    CarregarIniParams();
    return FServicos;
}

void TFiscDFe::LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF,
                                  TFiscTipoAmbiente TipoAmbiente, const std::string& NomeServico, double& Versao,
                                  std::string& URL, std::string& Servico, std::string& SoapAction) {
    CarregarIniParams();
    FServicos.LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, Versao, URL, Servico, SoapAction);
}

void TFiscDFe::LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF,
                                  TFiscTipoAmbiente TipoAmbiente, const std::string& NomeServico, double& Versao,
                                  std::string& URL) {
    // Service name and SOAP action are fetched and dropped; only version and URL reach the caller.
    std::string servico, soapAction;
    LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, Versao, URL, servico, soapAction);
}

void TFiscDFe::LerDeParams(const std::string& NomeSessao, const std::string& NomeServico, double& Versao,
                           std::string& Servico) {
    CarregarIniParams();
    FServicos.LerDeParams(NomeSessao, NomeServico, Versao, Servico);
}

std::string TFiscDFe::LerURLDeParams(const std::string& ModeloDFe, const std::string& UF,
                                     TFiscTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                     double VersaoBase) {
    CarregarIniParams();
    return FServicos.LerURLDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, VersaoBase);
}

double TFiscDFe::LerVersaoDeParams(const std::string& ModeloDFe, const std::string& UF,
                                   TFiscTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                   double VersaoBase) {
    CarregarIniParams();
    return FServicos.LerVersaoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, VersaoBase);
}

// ---- schemas

std::string TFiscDFe::NomeServicoToNomeSchema(const std::string&) const { return {}; }

// versao is in and out: the search starts from it and the version found is written back.
std::string TFiscDFe::AcharArquivoSchema(const std::string& nome, double& versao) {
    return FSchemas.AcharArquivoSchema(nome, versao, FConfiguracoes->Arquivos().PathSchemas());
}

// The base maps every service to an empty schema name, so it answers 0; a derived mapping gets the
// version of the schema file found.
double TFiscDFe::VersaoDoSchema(const std::string& servico, double versao) {
    const std::string nome = NomeServicoToNomeSchema(servico);
    if (nome.empty()) return 0;
    AcharArquivoSchema(nome, versao);
    return versao;
}

// ---- files and errors

bool TFiscDFe::Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML, const std::string& aPath) {
    try {
        const fs::path nome(NomeArquivo);
        // Refuses names with no file part, such as "" or "pasta/".
        if (nome.filename().empty()) throw EFiscDFeException("Nome de arquivo não informado");
        RecusarPartesRelativas(NomeArquivo);
        // Folder precedence: "sub/nfe.xml" uses "sub/"; "nfe.xml" uses aPath, else PathSalvar.
        std::string pasta = nome.parent_path().string();
        if (pasta.empty()) pasta = aPath;
        if (pasta.empty()) pasta = FConfiguracoes->Arquivos().PathSalvar();
        pasta = PastaAparadaComBarra(pasta);
        // The "<->" pair marker is stripped before the text is put into UTF-8 with its
        // declaration.
        const std::string conteudo = XmlEmUTF8(fiscstr::ReplaceAll(ConteudoXML, "<-><->", ""));
        CriarPastas(pasta);
        GravarBytes(fs::path(pasta) / nome.filename(), conteudo);
        return true;
    } catch (const EFiscDFeException& e) {
        bool tratado = false;
        FazerLog(std::string("ERRO: ") + e.what(), tratado);
        if (!tratado) throw;
    } catch (const std::exception& e) {
        GerarException("Erro ao salvar.", &e);
    }
    return false;
}

void TFiscDFe::GerarException(const std::string& Msg, const std::exception* E) {
    std::string mensagem = Msg;
    // Msg "Erro ao salvar." and E's text "x" give "Erro ao salvar.\r\nx"; an empty Msg keeps only
    // E's text.
    if (E) mensagem = Msg.empty() ? E->what() : Msg + "\r\n" + E->what();
    bool tratado = false;
    FazerLog("ERRO: " + mensagem, tratado);
    if (!tratado) throw EFiscDFeException(mensagem);
}

void TFiscDFe::FazerLog(const std::string& Msg, bool& Tratado) {
    // Reset first, so an empty message or no hook leaves it false and GerarException throws.
    Tratado = false;
    if (!Msg.empty() && OnGerarLog) OnGerarLog(Msg, Tratado);
}

// ---- e-mail

void TFiscDFe::EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                           const std::vector<std::string>* sMensagem, const std::vector<std::string>* sCC,
                           const std::vector<std::string>* Anexos, std::istream* StreamNFe, const std::string& NomeArq,
                           const std::vector<std::string>* sReplyTo, const std::vector<std::string>* sBCC) {
    // The mail sender is only linked, so its absence is an error rather than a default.
    if (!FMAIL) throw EFiscDFeException("Componente FiscMail não associado");
    // Cleared before each message so the fields set below start empty.
    FMAIL->Clear();
    FMAIL->AddAddress(sPara, "");
    FMAIL->Subject = sAssunto;
    if (sMensagem) {
        std::string texto;
        // Each line ends with CRLF; the alternative body is the same text with XML tags removed.
        for (const std::string& linha : *sMensagem) texto += linha + "\r\n";
        FMAIL->Body = texto;
        FMAIL->AltBody = RemoverTagsXml(texto);
    }
    // The in-memory document is attached before the files in Anexos.
    if (StreamNFe) FMAIL->AddAttachment(*StreamNFe, NomeArq);
    if (Anexos)
        for (const std::string& arquivo : *Anexos) FMAIL->AddAttachment(arquivo);
    if (sCC)
        for (const std::string& e : *sCC) FMAIL->AddCC(e);
    if (sBCC)
        for (const std::string& e : *sBCC) FMAIL->AddBCC(e);
    if (sReplyTo)
        for (const std::string& e : *sReplyTo) FMAIL->AddReplyTo(e);
    FMAIL->Send();
}
