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
#include "platform/ui/Dialogs.h"

namespace {

constexpr const char* CSoapEnvelopeAtributtes =
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"";

// The connection timed out (the code the transport reports for it).
constexpr int CErroTimeOut = 10060;

bool Assinado(const std::string& texto) { return fiscstr::Lower(texto).find("<signature") != std::string::npos; }

// Whether a comment, a processing instruction or a CDATA section of the
// envelope (the only places a literal "<" can stand outside the markup)
// names one of the result's elements: the result is cut out of the text,
// and one written there is no element of the envelope.
bool ResultadoForaDaMarcacao(xmlNodePtr no, const std::vector<std::string>& elementos) {
    for (; no; no = no->next) {
        if (no->type == XML_COMMENT_NODE || no->type == XML_PI_NODE || no->type == XML_CDATA_SECTION_NODE) {
            const std::string texto =
                fiscstr::Lower(std::string(no->name ? reinterpret_cast<const char*>(no->name) : "") + " " +
                               (no->content ? reinterpret_cast<const char*>(no->content) : ""));
            for (const std::string& elemento : elementos)
                if (texto.find(fiscstr::Lower(elemento)) != std::string::npos) return true;
        }
        if (no->type == XML_ELEMENT_NODE && ResultadoForaDaMarcacao(no->children, elementos)) return true;
    }
    return false;
}

// The first element, in document order, among `no`, its siblings after it
// and all they hold, of the local name `nome` in any case and with content,
// prefixed or not, as the result is cut out of the text.
xmlNodePtr ElementoDoResultado(xmlNodePtr no, const std::string& nome, bool prefixado) {
    for (; no; no = no->next) {
        if (no->type != XML_ELEMENT_NODE) continue;
        if (no->children && (no->ns && no->ns->prefix) == prefixado &&
            fiscstr::Lower(reinterpret_cast<const char*>(no->name)) == fiscstr::Lower(nome))
            return no;
        if (xmlNodePtr achado = ElementoDoResultado(no->children, nome, prefixado)) return achado;
    }
    return nullptr;
}

// Whether `ns` (a declaration in scope) names the namespace of the element,
// of one of its attributes or of anything it holds.
bool UsaNamespace(xmlNodePtr no, xmlNsPtr ns) {
    if (no->ns == ns) return true;
    for (xmlAttrPtr a = no->properties; a; a = a->next)
        if (a->ns == ns) return true;
    for (xmlNodePtr filho = no->children; filho; filho = filho->next)
        if (filho->type == XML_ELEMENT_NODE && UsaNamespace(filho, ns)) return true;
    return false;
}

// The declarations, as attributes, of each namespace the result (the first
// element inside the envelope's element `elemento`) takes from the envelope
// around it: cut out of the text without them, its prefixes would be
// undeclared and its names in another namespace than the envelope gives.
std::string DeclaracoesDeFora(xmlDocPtr doc, xmlNodePtr elemento) {
    xmlNodePtr resultado = elemento->children;
    while (resultado && resultado->type != XML_ELEMENT_NODE) resultado = resultado->next;
    if (!resultado) return {};
    std::string declaracoes;
    xmlNsPtr* emEscopo = xmlGetNsList(doc, elemento);
    for (xmlNsPtr* ns = emEscopo; ns && *ns; ++ns) {
        if (!UsaNamespace(resultado, *ns)) continue;
        const std::string prefixo = (*ns)->prefix ? reinterpret_cast<const char*>((*ns)->prefix) : "";
        declaracoes += " xmlns" + (prefixo.empty() ? "" : ":" + prefixo) + "=\"" +
                       ConverterEntidadesXml(reinterpret_cast<const char*>((*ns)->href), false) + "\"";
    }
    xmlFree(emEscopo);
    return declaracoes;
}

// The result's text with `declaracoes` in its first start tag (after
// blanks, comments and processing instructions).
std::string ComDeclaracoes(const std::string& resultado, const std::string& declaracoes) {
    size_t p = 0;
    for (;;) {
        p = resultado.find_first_not_of(" \t\r\n", p);
        if (p == std::string::npos) return resultado;
        if (resultado.compare(p, 4, "<!--") == 0) p = resultado.find("-->", p);
        else if (resultado.compare(p, 2, "<?") == 0) p = resultado.find("?>", p);
        else break;
        if (p == std::string::npos) return resultado;
        p += 2;
    }
    const size_t fimDoNome = resultado.find_first_of(" \t\r\n/>", p);
    if (resultado[p] != '<' || fimDoNome == std::string::npos) return resultado;
    return resultado.substr(0, fimDoNome) + declaracoes + resultado.substr(fimDoNome);
}

// The namespaces the result takes from the envelope (DeclaracoesDeFora), for
// the element of `elementos` the text is cut from.
std::string DeclaracoesDoEnvelope(const TFiscXmlDocument& envelope, const std::vector<std::string>& elementos) {
    const xmlNodePtr raiz = xmlDocGetRootElement(envelope.XmlDoc());
    for (const std::string& nome : elementos)
        for (bool prefixado : {false, true})
            if (xmlNodePtr elemento = ElementoDoResultado(raiz, nome, prefixado))
                return DeclaracoesDeFora(envelope.XmlDoc(), elemento);
    return {};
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

void TDFeWebService::Salvar(const std::string& nome, const std::string& conteudo, bool utf8) {
    FPDFeOwner.Gravar(nome, TextoParaSalvar(conteudo), "", utf8);
}

void TDFeWebService::SalvarEnvio() {
    if (ArqEnv.empty()) return;
    const std::string prefixo = GerarPrefixoArquivo() + "-" + ArqEnv;
    if (FPConfiguracoes.Geral().Salvar) Salvar(prefixo + ".xml", DadosMsg, Assinado(DadosMsg));
    if (FPConfiguracoes.WebServices().Salvar) Salvar(prefixo + "-soap.xml", EnvelopeSoap, Assinado(EnvelopeSoap));
}

void TDFeWebService::SalvarResposta() {
    if (ArqResp.empty()) return;
    const std::string prefixo = GerarPrefixoArquivo() + "-" + ArqResp;
    if (FPConfiguracoes.Geral().Salvar) Salvar(prefixo + ".xml", RetWS, true);
    if (FPConfiguracoes.WebServices().Salvar) Salvar(prefixo + "-soap.xml", RetornoWS, true);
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
    // The result is never taken out of an envelope that is broken around it.
    TFiscXmlDocument documento;
    if (!RetornoWS.empty() && (!documento.TryLoadFromXml(RetornoWS) || !documento.NamespacesDeclarados())) {
        FazerLog("Resposta que não é um XML legível: " + MascararSegredos(RetornoWS));
        RespostaLida(false);
    } else if (!RetornoWS.empty() && ResultadoForaDaMarcacao(documento.XmlDoc()->children, elementos)) {
        FazerLog("Resposta com o resultado fora dos elementos do envelope: " + MascararSegredos(RetornoWS));
        RespostaLida(false);
    }
    RetWS = ExtrairConteudoTagLista(RetornoWS, elementos);
    if (!RetWS.empty()) RetWS = ComDeclaracoes(RetWS, DeclaracoesDoEnvelope(documento, elementos));
    VerificarSemResposta();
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
