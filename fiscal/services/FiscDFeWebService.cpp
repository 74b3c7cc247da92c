#include "fiscal/services/FiscDFeWebService.h"

#include <libxml/tree.h>

#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/services/FiscDFe.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "fiscal/xml/FiscXmlDocument.h"
#include "fiscal/xml/FiscMascaraSegredos.h"
#include "platform/Utf8.h"
#include "platform/ui/Dialogs.h"

namespace {

constexpr const char* CSoapEnvelopeAtributtes =
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"";

// The connection timed out (the code the transport reports for it).
constexpr int CErroTimeOut = 10060;

bool Assinado(const std::string& texto) { return fiscstr::Lower(texto).find("<signature") != std::string::npos; }

// The envelope's namespaces: SOAP 1.1 and SOAP 1.2.
bool NamespaceSoap(xmlNodePtr no) {
    if (!no->ns || !no->ns->href) return false;
    const std::string ns = reinterpret_cast<const char*>(no->ns->href);
    return ns == "http://schemas.xmlsoap.org/soap/envelope/" || ns == "http://www.w3.org/2003/05/soap-envelope";
}

bool ElementoSoap(xmlNodePtr no, const char* nome) {
    return no && no->type == XML_ELEMENT_NODE && xmlStrEqual(no->name, BAD_CAST nome) && NamespaceSoap(no);
}

// The Body of the SOAP envelope the document is; none when it is no envelope.
xmlNodePtr CorpoSoap(xmlDocPtr doc) {
    const xmlNodePtr envelope = xmlDocGetRootElement(doc);
    if (!ElementoSoap(envelope, "Envelope")) return nullptr;
    for (xmlNodePtr no = envelope->children; no; no = no->next)
        if (ElementoSoap(no, "Body") && xmlStrEqual(no->ns->href, envelope->ns->href)) return no;
    return nullptr;
}

bool MesmoNome(xmlNodePtr no, const std::string& nome) {
    return no->type == XML_ELEMENT_NODE &&
           fiscstr::Lower(reinterpret_cast<const char*>(no->name)) == fiscstr::Lower(nome);
}

bool TemElemento(xmlNodePtr no) {
    for (xmlNodePtr filho = no->children; filho; filho = filho->next)
        if (filho->type == XML_ELEMENT_NODE) return true;
    return false;
}

// The elements, in document order, of `no` and all it holds, of one of the
// local names `nomes` (in any case) that hold an element: one that holds
// its result only in a comment, a CDATA section or text holds none.
void ElementosDeResultado(xmlNodePtr no, const std::vector<std::string>& nomes, std::vector<xmlNodePtr>& achados) {
    if (no->type != XML_ELEMENT_NODE) return;
    if (TemElemento(no))
        for (const std::string& nome : nomes)
            if (MesmoNome(no, nome)) {
                achados.push_back(no);
                break;
            }
    for (xmlNodePtr filho = no->children; filho; filho = filho->next) ElementosDeResultado(filho, nomes, achados);
}

// What the element holds, as the parser read it: each element it holds
// written as a document of its own would hold it (with the namespaces it
// takes from the envelope around it), blanks around them left out.
std::string ConteudoDoElemento(const TFiscXmlDocument& envelope, xmlNodePtr elemento) {
    std::string conteudo;
    for (xmlNodePtr no = elemento->children; no; no = no->next)
        conteudo += no->type == XML_ELEMENT_NODE ? envelope.SerializarComNamespaces(no) : envelope.SerializarNo(no);
    return fiscstr::Trim(conteudo);
}

// The result elements `elementos` (local names, in any case) the SOAP Body
// of the envelope holds, the Body itself included.
std::vector<xmlNodePtr> ResultadosDoEnvelope(const TFiscXmlDocument& envelope, const std::vector<std::string>& elementos) {
    std::vector<xmlNodePtr> resultados;
    if (const xmlNodePtr corpo = CorpoSoap(envelope.XmlDoc())) ElementosDeResultado(corpo, elementos, resultados);
    return resultados;
}

}  // namespace

TDFeWebService::TDFeWebService(TFiscDFe& AOwner)
    : SoapEnvelopeAtributtes(CSoapEnvelopeAtributtes), FPDFeOwner(AOwner), FPConfiguracoes(AOwner.Configuracoes()) {}

void TDFeWebService::Clear() {
    DadosMsg.clear();
    RetornoWS.clear();
    RetWS.clear();
    Msg.clear();
}

bool TDFeWebService::Executar() {
    FazerLog("Inicio " + NomeClasse());
    InicializarServico();
    bool resultado = false;
    try {
        DefinirDadosMsg();
        DefinirDadosIntegrador();
        DefinirEnvelopeSoap();
        SalvarEnvio();
        ExecutarTroca(resultado);
    } catch (...) {
        FinalizarServico();
        throw;
    }
    FinalizarServico();
    return resultado;
}

bool TDFeWebService::ExecutarComExcecao() {
    const bool resultado = Executar();
    if (!resultado) GerarException(Msg);
    return resultado;
}

void TDFeWebService::ExecutarTroca(bool& resultado) {
    try {
        EnviarDados();
        try {
            resultado = TratarResposta();
            if (FPDFeOwner.OnTransmitted) FPDFeOwner.OnTransmitted(EnvelopeSoap, FPDFeOwner.SSL().HTTPResultCode());
        } catch (...) {
            FazerLog(GerarMsgLog(), true);
            SalvarResposta();
            throw;
        }
        FazerLog(GerarMsgLog(), true);
        SalvarResposta();
    } catch (const EFiscDFeException& e) {
        bool tratado = false;
        FPDFeOwner.FazerLog("ERRO: " + std::string(e.what()), tratado);
        if (!tratado) throw;
    } catch (const std::exception& e) {
        resultado = false;
        GerarException(GerarMsgErro(e), &e);
    }
}

void TDFeWebService::GerarException(const std::string& AMsg, const std::exception* E) {
    FPDFeOwner.GerarException(AMsg, E);
}

void TDFeWebService::FazerLog(const std::string& AMsg, bool Exibir) {
    if (AMsg.empty()) return;
    bool tratado = false;
    FPDFeOwner.FazerLog(AMsg, tratado);
    if (!tratado && Exibir && FPConfiguracoes.WebServices().Visualizar) Dialogs().ShowMessage(AMsg);
}

void TDFeWebService::InicializarServico() {
    Clear();
    DefinirURL();
    if (URL.empty()) GerarException("URL não definida para: " + NomeClasse());
    DefinirServicoEAction();
    if (Servico.empty()) GerarException("Servico não definido para: " + NomeClasse());
    if (SoapAction.empty()) GerarException("SoapAction não definido para: " + NomeClasse());
    if (SoapAction == "*") SoapAction.clear();
}

void TDFeWebService::NaoImplementado(const char* passo) {
    GerarException(std::string(passo) + " não implementado para: " + NomeClasse());
}

void TDFeWebService::DefinirServicoEAction() { NaoImplementado("DefinirServicoEAction"); }
void TDFeWebService::DefinirURL() { NaoImplementado("DefinirURL"); }

void TDFeWebService::DefinirDadosMsg() {
    DadosMsg.clear();
    NaoImplementado("DefinirDadosMsg");
}

bool TDFeWebService::TratarResposta() {
    NaoImplementado("TratarResposta");
    return false;
}

std::string TDFeWebService::GerarVersaoDadosSoap() {
    NaoImplementado("GerarVersaoDadosSoap");
    return {};
}

void TDFeWebService::DefinirEnvelopeSoap() {
    std::string e = "<" + SoapVersion + ":Envelope " + SoapEnvelopeAtributtes + ">";
    if (!HeaderElement.empty())
        e += "<" + SoapVersion + ":Header><" + HeaderElement + " xmlns=\"" + Servico + "\">" + GerarCabecalhoSoap() +
             "</" + HeaderElement + "></" + SoapVersion + ":Header>";
    e += "<" + SoapVersion + ":Body><" + BodyElement + " xmlns=\"" + Servico + "\">" + DadosMsg + "</" +
         BodyElement + "></" + SoapVersion + ":Body></" + SoapVersion + ":Envelope>";
    EnvelopeSoap = std::move(e);
}

std::string TDFeWebService::GerarCabecalhoSoap() { return GerarUFSoap() + GerarVersaoDadosSoap(); }

std::string TDFeWebService::GerarUFSoap() {
    return "<cUF>" + std::to_string(FPConfiguracoes.WebServices().UFCodigo()) + "</cUF>";
}

std::string TDFeWebService::GerarPrefixoWsdl() { return FPDFeOwner.GetNameSpaceURI() + "/wsdl/"; }

std::string TDFeWebService::GerarPrefixoArquivo() { return DataHoraParaTextoCompacto(Now()); }

// The text read by its own declaration first and masked as read: a secret's
// name is looked for in the characters the file will hold, never in bytes
// another reading would give other characters.
void TDFeWebService::Salvar(const std::string& nome, const std::string& conteudo) {
    FPDFeOwner.Gravar(nome, TextoParaSalvar(XmlEmUTF8(conteudo)));
}

void TDFeWebService::SalvarEnvio() {
    if (ArqEnv.empty()) return;
    const std::string prefixo = GerarPrefixoArquivo() + "-" + ArqEnv;
    if (FPConfiguracoes.Geral().Salvar) Salvar(prefixo + ".xml", DadosMsg);
    if (FPConfiguracoes.WebServices().Salvar) Salvar(prefixo + "-soap.xml", EnvelopeSoap);
}

void TDFeWebService::SalvarResposta() {
    if (ArqResp.empty()) return;
    const std::string prefixo = GerarPrefixoArquivo() + "-" + ArqResp;
    if (FPConfiguracoes.Geral().Salvar) Salvar(prefixo + ".xml", RetWS);
    if (FPConfiguracoes.WebServices().Salvar) Salvar(prefixo + "-soap.xml", RetornoWS);
}

void TDFeWebService::EnviarDados() {
    RetWS.clear();
    RetornoWS.clear();
    TCertificadosConf& cert = FPConfiguracoes.Certificados();
    const bool temCertificado = !cert.NumeroSerie().empty() || !cert.DadosPFX().empty() || !cert.ArquivoPFX().empty();
    if (temCertificado && cert.VerificarValidade) {
        const TDateTime vencimento = FPDFeOwner.SSL().CertDataVenc();
        if (vencimento < Now())
            GerarException("Data de Validade do Certificado já expirou: " + FormatarData(vencimento));
    }
    const std::string mime = fiscstr::Lower(MimeType);
    if ((mime.empty() || mime.find("xml") != std::string::npos) && !EnvelopeSoap.empty() && !Assinado(EnvelopeSoap))
        EnvelopeSoap = ConverterXMLParaUTF8(EnvelopeSoap);
    EnviarUmaVez();
}

void TDFeWebService::EnviarUmaVez() {
    TDFeSSL& ssl = FPDFeOwner.SSL();
    for (;;) {
        RetWS.clear();
        RetornoWS.clear();
        try {
            if (FPDFeOwner.OnTransmit) {
                int http = 0, interno = 0;
                FPDFeOwner.OnTransmit(EnvelopeSoap, URL, SoapAction, MimeType, RetornoWS, http, interno);
                if (interno != 0) throw EFiscDFeException("Erro ao Transmitir");
            } else {
                RetornoWS = ssl.Enviar(EnvelopeSoap, URL, SoapAction, MimeType, AuthorizationHeader, ValidateReturnCode);
            }
            return;
        } catch (const std::exception&) {
            bool retentar = false, tratado = false;
            if (FPDFeOwner.OnTransmitError)
                FPDFeOwner.OnTransmitError(ssl.HTTPResultCode(), ssl.InternalErrorCode(), URL, EnvelopeSoap, SoapAction,
                                           retentar, tratado);
            if (ssl.InternalErrorCode() == CErroTimeOut) throw EFiscDFeExceptionTimeOut("Connection Time Out");
            if (retentar) continue;
            if (tratado) return;
            throw;
        }
    }
}

void TDFeWebService::ExtrairRetWS(const std::vector<std::string>& elementos) {
    if (const std::string motivo = FormaRecusada(RetornoWS); !RetornoWS.empty() && !motivo.empty())
        GerarException("A resposta do webservice foi recusada: " + motivo + ".");
    LerComoWindows1252SeNaoForUTF8();
    // The result is never taken out of an envelope that is broken around it,
    // nor out of one that holds two: which would be the answer?
    TFiscXmlDocument documento;
    if (!RetornoWS.empty() && (!documento.TryLoadFromXml(RetornoWS) || !documento.NamespacesDeclarados())) {
        FazerLog("Resposta que não é um XML legível: " + MascararSegredos(RetornoWS));
        RespostaLida(false);
    }
    const std::vector<xmlNodePtr> resultados =
        RetornoWS.empty() ? std::vector<xmlNodePtr>{} : ResultadosDoEnvelope(documento, elementos);
    if (resultados.size() > 1) {
        FazerLog("Resposta com mais de um resultado: " + MascararSegredos(RetornoWS));
        RespostaLida(false);
    }
    if (resultados.size() == 1) RetWS = ConteudoDoElemento(documento, resultados.front());
    VerificarSemResposta();
    RetornoExtraido();
}

// Authorities have sent answers declared in UTF-8 (or declaring nothing,
// which is UTF-8 too) with a text in Latin-1 bytes. Such an answer is read
// as the program reads any text that is not UTF-8 (Windows-1252, which
// holds Latin-1), and the log says so; it is then saved as read, in UTF-8.
void TDFeWebService::LerComoWindows1252SeNaoForUTF8() {
    const std::string codificacao = CodificacaoDeclarada(RetornoWS);
    if ((!codificacao.empty() && codificacao != "utf-8") || utf8::IsValid(RetornoWS)) return;
    RetornoWS = utf8::FromWin1252(RetornoWS);
    FazerLog("Resposta com bytes que não são UTF-8, lidos como Windows-1252 (Latin-1).");
}

bool TDFeWebService::RespostaLida(bool lida) {
    if (!lida) GerarException("A resposta do webservice veio incompleta ou ilegível e foi recusada por inteiro.");
    return lida;
}

// The answer itself goes to the log only, its secrets masked: a message
// never carries what was not read.
void TDFeWebService::VerificarSemResposta() {
    if (!RetWS.empty()) return;
    if (!RetornoWS.empty()) FazerLog("Resposta sem o resultado esperado: " + MascararSegredos(RetornoWS));
    GerarException(RetornoWS.empty() ? "Erro ao obter resposta do webservice."
                                     : "Erro ao obter resposta do webservice: a resposta não traz o resultado do "
                                       "serviço.");
}

void TDFeWebService::AssinarDadosMsg(const std::string& ConteudoXML, const std::string& docElement,
                                     const std::string& infElement, const std::string& MsgErro) {
    try {
        DadosMsg = FPDFeOwner.SSL().Assinar(ConteudoXML, docElement, infElement);
    } catch (const std::exception& e) {
        GerarException(MsgErro.empty() ? std::string(e.what()) : MsgErro + "\r\n" + e.what());
    }
}
