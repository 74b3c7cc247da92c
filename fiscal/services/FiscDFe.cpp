#include "fiscal/services/FiscDFe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/services/FiscDFeSchemas.h"
#include "fiscal/services/FiscIntegrador.h"
#include "fiscal/services/FiscMail.h"
#include "fiscal/ssl/FiscDFeSSL.h"

namespace fs = std::filesystem;

namespace {

std::string PastaAparadaComBarra(std::string pasta) {
    pasta = fiscstr::Trim(pasta);
    if (pasta.empty() || pasta.back() != '/') pasta += '/';
    return pasta;
}

// A name taken from elsewhere must not climb out of its folder.
void RecusarPartesRelativas(const std::string& NomeArquivo) {
    for (const fs::path& parte : fs::path(NomeArquivo))
        if (parte == "." || parte == "..") throw EFiscDFeException("Nome de arquivo inválido: " + NomeArquivo);
}

[[noreturn]] void FalhaAoGravar(const fs::path& arquivo, int erro) {
    throw std::runtime_error(arquivo.string() + ": " + std::strerror(erro));
}

// The temporary files of GravarBytes: the file's name, a dot and the six
// letters or digits mkstemp puts in place of "XXXXXX".
constexpr const char* SufixoTemporario = ".XXXXXX";

bool EhTemporarioDe(const std::string& nome, const std::string& arquivo) {
    const size_t tamanho = arquivo.size() + std::strlen(SufixoTemporario);
    if (nome.size() != tamanho || !nome.starts_with(arquivo + '.')) return false;
    return std::all_of(nome.begin() + static_cast<std::ptrdiff_t>(arquivo.size()) + 1, nome.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Temporaries of this file left by a program killed while writing it. One
// untouched for a minute belongs to no write still running; anything else
// in the folder stays. A failure here never stops the write.
void RemoverTemporariosAntigos(const fs::path& arquivo) {
    const fs::path pasta = arquivo.parent_path().empty() ? fs::path(".") : arquivo.parent_path();
    const std::string nome = arquivo.filename().string();
    const auto limite = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    std::error_code erro;
    for (fs::directory_iterator i(pasta, erro), fim; !erro && i != fim; i.increment(erro)) {
        if (!EhTemporarioDe(i->path().filename().string(), nome)) continue;
        std::error_code falha;
        if (fs::is_regular_file(i->symlink_status(falha)) && i->last_write_time(falha) < limite && !falha)
            fs::remove(i->path(), falha);
    }
}

// Whether the file holds exactly these bytes already.
bool TemOsBytes(const fs::path& arquivo, const std::string& bytes) {
    std::error_code erro;
    if (!fs::is_regular_file(arquivo, erro) || fs::file_size(arquivo, erro) != bytes.size() || erro) return false;
    std::ifstream entrada(arquivo, std::ios::binary);
    std::string atual(bytes.size(), '\0');
    return entrada.read(atual.data(), static_cast<std::streamsize>(atual.size())) && atual == bytes;
}

// The file is replaced whole or not at all: the bytes go to a temporary file
// of the same folder, reach the disk, and the temporary takes the name. A
// program killed at any moment leaves the previous content or the new one,
// never a cut or empty file. A file that holds these bytes already is left
// as it is.
void GravarBytes(const fs::path& arquivo, const std::string& bytes) {
    RemoverTemporariosAntigos(arquivo);
    if (TemOsBytes(arquivo, bytes)) return;
    std::string temporario = arquivo.string() + SufixoTemporario;
    const int fd = mkstemp(temporario.data());
    if (fd < 0) FalhaAoGravar(arquivo, errno);
    size_t escritos = 0;
    while (escritos < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + escritos, bytes.size() - escritos);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        escritos += static_cast<size_t>(n);
    }
    const int erro = escritos < bytes.size() || fchmod(fd, 0644) != 0 || fsync(fd) != 0 ? errno : 0;
    if (close(fd) != 0 || erro != 0 || rename(temporario.c_str(), arquivo.c_str()) != 0) {
        const int falha = erro ? erro : errno;
        unlink(temporario.c_str());
        FalhaAoGravar(arquivo, falha);
    }
    // The new name itself reaches the disk with its folder.
    const int pasta = open(arquivo.parent_path().empty() ? "." : arquivo.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (pasta >= 0) {
        fsync(pasta);
        close(pasta);
    }
}

}  // namespace

TFiscDFe::TFiscDFe()
    : FSSL(std::make_unique<TDFeSSL>()),
      FServicos([this](const std::string& servico, double versao) { return VersaoDoSchema(servico, versao); }) {}

TFiscDFe::~TFiscDFe() { SetIntegrador(nullptr); }

void TFiscDFe::SetIntegrador(TFiscIntegrador* integrador) {
    if (integrador == FIntegrador) return;
    if (FIntegrador) FIntegrador->Desligar(this);
    FIntegrador = integrador;
    if (FIntegrador) FIntegrador->Ligar(this);
}

void TFiscDFe::Iniciar(std::unique_ptr<TConfiguracoes> configuracoes) {
    FConfiguracoes = std::move(configuracoes);
    PassarConfiguracoesAoSSL();
}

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
    if (somenteUmaVez && FServicos.IniParamsCarregado()) return;
    TWebServicesConf& ws = FConfiguracoes->WebServices();
    if (ws.Params.empty()) ws.LerParams();
    FServicos.ResourceName = ws.ResourceName;
    FServicos.Params = ws.Params;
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

std::string TFiscDFe::AcharArquivoSchema(const std::string& nome, double& versao) {
    return FSchemas.AcharArquivoSchema(nome, versao, FConfiguracoes->Arquivos().PathSchemas());
}

double TFiscDFe::VersaoDoSchema(const std::string& servico, double versao) {
    const std::string nome = NomeServicoToNomeSchema(servico);
    if (nome.empty()) return 0;
    AcharArquivoSchema(nome, versao);
    return versao;
}

// ---- files and errors

bool TFiscDFe::Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML, const std::string& aPath,
                      bool ConteudoEhUTF8) {
    try {
        const fs::path nome(NomeArquivo);
        if (nome.filename().empty()) throw EFiscDFeException("Nome de arquivo não informado");
        RecusarPartesRelativas(NomeArquivo);
        std::string pasta = nome.parent_path().string();
        if (pasta.empty()) pasta = aPath;
        if (pasta.empty()) pasta = FConfiguracoes->Arquivos().PathSalvar();
        pasta = PastaAparadaComBarra(pasta);
        std::string conteudo = fiscstr::ReplaceAll(ConteudoXML, "<-><->", "");
        if (!ConteudoEhUTF8 || XmlEhUTF8(conteudo))
            conteudo = ConverterXMLParaUTF8(conteudo);
        else
            conteudo = CDeclaracaoXMLUTF8 + conteudo;
        fs::create_directories(pasta);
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
    if (E) mensagem = Msg.empty() ? E->what() : Msg + "\r\n" + E->what();
    bool tratado = false;
    FazerLog("ERRO: " + mensagem, tratado);
    if (!tratado) throw EFiscDFeException(mensagem);
}

void TFiscDFe::FazerLog(const std::string& Msg, bool& Tratado) {
    Tratado = false;
    if (!Msg.empty() && OnGerarLog) OnGerarLog(Msg, Tratado);
}

// ---- e-mail

void TFiscDFe::EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                           const std::vector<std::string>* sMensagem, const std::vector<std::string>* sCC,
                           const std::vector<std::string>* Anexos, std::istream* StreamNFe, const std::string& NomeArq,
                           const std::vector<std::string>* sReplyTo, const std::vector<std::string>* sBCC) {
    if (!FMAIL) throw EFiscDFeException("Componente FiscMail não associado");
    FMAIL->Clear();
    FMAIL->AddAddress(sPara, "");
    FMAIL->Subject = sAssunto;
    if (sMensagem) {
        std::string texto;
        for (const std::string& linha : *sMensagem) texto += linha + "\r\n";
        FMAIL->Body = texto;
        FMAIL->AltBody = RemoverTagsXml(texto);
    }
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
