#pragma once
// The model-neutral base of the fiscal component: it owns the settings and
// the SSL facade, answers the service-address and schema look-ups, saves XML
// files, e-mails documents through a linked mail sender, and is the single
// error path of every fiscal operation (GerarException) with its log hook.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "fiscal/codes/FiscCodigosNFe.h"
#include "fiscal/services/FiscDFeConfiguracoes.h"
#include "fiscal/services/FiscDFeSchemas.h"
#include "fiscal/services/FiscDFeServicos.h"

class TDFeSSL;
class TFiscIntegrador;
class TFiscMail;

class TFiscDFe {
public:
    using TNotifyEvent = std::function<void(TFiscDFe& Sender)>;
    using TFiscGravarLog = std::function<void(const std::string& ALogLine, bool& Tratado)>;
    using TFiscDFeOnTransmit =
        std::function<void(const std::string& Dados, const std::string& URL, const std::string& SoapAction,
                           const std::string& MimeType, std::string& Resposta, int& HTTPResultCode,
                           int& InternalErrorCode)>;
    using TFiscDFeOnTransmitError =
        std::function<void(int HttpError, int InternalError, const std::string& URL,
                           const std::string& DadosEnviados, const std::string& SoapAction, bool& Retentar,
                           bool& Tratado)>;
    using TFiscDFeOnTransmitted = std::function<void(const std::string& XML, int HTTPResultCode)>;

    virtual ~TFiscDFe();
    TFiscDFe(const TFiscDFe&) = delete;
    TFiscDFe& operator=(const TFiscDFe&) = delete;

    TConfiguracoes& Configuracoes() { return *FConfiguracoes; }
    const TConfiguracoes& Configuracoes() const { return *FConfiguracoes; }
    TDFeSSL& SSL() { return *FSSL; }

    // The mail sender is linked, never owned.
    TFiscMail* MAIL() const { return FMAIL; }
    void SetMAIL(TFiscMail* mail) { FMAIL = mail; }
    // The fiscal-integration component is linked, never owned; the link is
    // cleared when that component goes away.
    TFiscIntegrador* Integrador() const { return FIntegrador; }
    void SetIntegrador(TFiscIntegrador* integrador);

    TNotifyEvent OnStatusChange;
    TFiscGravarLog OnGerarLog;
    TFiscDFeOnTransmit OnTransmit;
    TFiscDFeOnTransmitError OnTransmitError;
    TFiscDFeOnTransmitted OnTransmitted;

    // ---- service-address table (filled at the first look-up)
    void CarregarIniParams(bool somenteUmaVez = true);
    bool IniParamsCarregado() const { return FServicos.IniParamsCarregado(); }
    void LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF, TFiscTipoAmbiente TipoAmbiente,
                            const std::string& NomeServico, double& Versao, std::string& URL, std::string& Servico,
                            std::string& SoapAction);
    void LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF, TFiscTipoAmbiente TipoAmbiente,
                            const std::string& NomeServico, double& Versao, std::string& URL);
    // One section, no redirection: the entry of the service at the wanted
    // version (or the closest lower one) into Servico.
    void LerDeParams(const std::string& NomeSessao, const std::string& NomeServico, double& Versao,
                     std::string& Servico);
    virtual std::string LerURLDeParams(const std::string& ModeloDFe, const std::string& UF,
                                       TFiscTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                       double VersaoBase);
    virtual double LerVersaoDeParams(const std::string& ModeloDFe, const std::string& UF,
                                     TFiscTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                     double VersaoBase);

    // ---- schema files of Configuracoes().Arquivos().PathSchemas()
    virtual std::string NomeServicoToNomeSchema(const std::string& NomeServico) const;
    std::string AcharArquivoSchema(const std::string& nome, double& versao);
    const std::vector<std::string>& ListaDeSchemas() const { return FSchemas.ListaDeSchemas(); }
    const std::string& PathSchemas() const { return FSchemas.PathSchemas(); }

    virtual std::string GetNomeModeloDFe() const { return {}; }
    virtual std::string GetNameSpaceURI() const { return {}; }

    // Writes the XML under NomeArquivo (its folder, else aPath, else
    // PathSalvar; created when missing) in UTF-8 with its declaration, read
    // by its own (XmlEmUTF8). The file name must be a plain name ("." and
    // ".." are refused).
    bool Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML, const std::string& aPath = "");
    // Logs "ERRO: " + the message and raises EFiscDFeException with it,
    // unless the log hook marks it handled (then it returns).
    void GerarException(const std::string& Msg, const std::exception* E = nullptr);
    void FazerLog(const std::string& Msg, bool& Tratado);

    // Sends one message through the linked mail sender.
    virtual void EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                             const std::vector<std::string>* sMensagem = nullptr,
                             const std::vector<std::string>* sCC = nullptr,
                             const std::vector<std::string>* Anexos = nullptr, std::istream* StreamNFe = nullptr,
                             const std::string& NomeArq = "", const std::vector<std::string>* sReplyTo = nullptr,
                             const std::vector<std::string>* sBCC = nullptr);

protected:
    TFiscDFe();
    // Takes the settings the derived component made and hands them to the SSL facade.
    void Iniciar(std::unique_ptr<TConfiguracoes> configuracoes);
    // The service-address table, loaded from the settings' file or the built-in one.
    TDFeServicos& Servicos();

private:
    void PassarConfiguracoesAoSSL();
    double VersaoDoSchema(const std::string& servico, double versao);

    std::unique_ptr<TDFeSSL> FSSL;
    std::unique_ptr<TConfiguracoes> FConfiguracoes;
    TFiscMail* FMAIL = nullptr;
    TFiscIntegrador* FIntegrador = nullptr;
    TSchemasDFe FSchemas;
    TDFeServicos FServicos;
};
