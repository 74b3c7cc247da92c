#pragma once
// One exchange with a web service of the tax authority: the fixed order of
// its steps (request, SOAP 1.2 envelope, saving, sending through the SSL
// facade, answer extraction, log), with the steps each service overrides.
// Failures of the exchange leave Executar as EFiscDFeException; a negative
// answer of the authority is a false result with its reason in Msg.
#include <exception>
#include <string>
#include <vector>

class TFiscDFe;
class TConfiguracoes;

class TDFeWebService {
public:
    explicit TDFeWebService(TFiscDFe& AOwner);
    virtual ~TDFeWebService() = default;
    TDFeWebService(const TDFeWebService&) = delete;
    TDFeWebService& operator=(const TDFeWebService&) = delete;

    std::string SoapVersion = "soap12";
    std::string SoapEnvelopeAtributtes;
    std::string HeaderElement = "nfeCabecMsg";
    std::string BodyElement = "nfeDadosMsg";
    std::string Servico;
    std::string SoapAction;
    std::string MimeType;
    std::string AuthorizationHeader;
    std::string URL;
    std::string VersaoServico;
    std::string DadosMsg;
    std::string EnvelopeSoap;
    std::string RetornoWS;
    std::string RetWS;
    std::string Msg;
    std::string ArqEnv;
    std::string ArqResp;
    bool ValidateReturnCode = true;

    virtual void Clear();
    // The run; the service's success test.
    bool Executar();
    // The run, a negative answer raised with its reason (Msg) through
    // GerarException; false only when the component's log hook handles it.
    bool ExecutarComExcecao();

    // Raises through the component (returns only when its log hook handles it).
    virtual void GerarException(const std::string& AMsg, const std::exception* E = nullptr);

protected:
    // A line for the component's log hook. With Exibir (the summary of a
    // run) and WebServices.Visualizar on, a line the hook did not handle is
    // also shown to the user in a message box.
    virtual void FazerLog(const std::string& AMsg, bool Exibir = false);
    virtual void InicializarServico();
    virtual void DefinirServicoEAction();
    virtual void DefinirURL();
    virtual void DefinirDadosMsg();
    virtual void DefinirDadosIntegrador() {}
    virtual void DefinirEnvelopeSoap();
    virtual void SalvarEnvio();
    virtual void EnviarDados();
    virtual bool TratarResposta();
    virtual void SalvarResposta();
    virtual void FinalizarServico() {}
    virtual void VerificarSemResposta();
    // The result element taken out of the answer (RetWS), before it is read.
    virtual void RetornoExtraido() {}
    virtual std::string GerarPrefixoWsdl();
    virtual std::string GerarMsgLog() { return {}; }
    virtual std::string GerarMsgErro(const std::exception&) { return {}; }
    virtual std::string GerarCabecalhoSoap();
    virtual std::string GerarVersaoDadosSoap();
    virtual std::string GerarUFSoap();
    virtual std::string GerarPrefixoArquivo();
    // The text as it goes into a saved file; a service whose messages carry
    // a secret masks it here (the exchange itself is never changed).
    virtual std::string TextoParaSalvar(const std::string& conteudo) const { return conteudo; }

    // The run-time class name, used in the texts of programming faults.
    virtual std::string NomeClasse() const = 0;

    // Signs infElement inside docElement; the signed text becomes DadosMsg.
    void AssinarDadosMsg(const std::string& ConteudoXML, const std::string& docElement,
                         const std::string& infElement, const std::string& MsgErro);
    // RetWS from the result element (one of the local names, in any case)
    // the SOAP Body of the parsed answer holds, read from the parse as a
    // document of its own; an answer with two is refused whole, and one
    // whose result element holds no element (its result only in a comment
    // or a CDATA section) is an answer without its result.
    void ExtrairRetWS(const std::vector<std::string>& elementos);
    // The reader's result: an answer not read whole is refused whole (raised
    // through GerarException), never taken in part or as a success.
    bool RespostaLida(bool lida);

    TFiscDFe& FPDFeOwner;
    TConfiguracoes& FPConfiguracoes;

private:
    void ExecutarTroca(bool& resultado);
    void LerComoWindows1252SeNaoForUTF8();
    void EnviarUmaVez();
    void Salvar(const std::string& nome, const std::string& conteudo);
    void NaoImplementado(const char* passo);
};
