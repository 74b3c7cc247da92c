/*
 * Implements the steps that every NF-e service shares around a request. InicializarServico saves
 * the SSL type and the SOAP header element, then reports the service's Status on the component.
 * FinalizarServico restores both saved values and reports idle. DefinirURL resolves the endpoint
 * through LerURL from the configured state (or the contingency authority), the environment, the
 * layout and the document version. DefinirServicoPadrao then fills Servico and SoapAction only
 * where the table left them empty. RetornoExtraido reads each answer's dhRecbto and status and has
 * the component's clock authority judge them into Relogio.
 */
#include "fiscal/services/FiscNFeWebService.h"

#include "fiscal/services/FiscNFeConfiguracoes.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscTimeZoneConf.h"
#include "fiscal/model/FiscNFe.ProcNFe.h"
#include "fiscal/nfe/FiscNFe.LeituraRetorno.h"
#include "fiscal/services/FiscDFeSchemas.h"

TNFeWebService::TNFeWebService(TFiscNFe& AOwner)
    : TDFeWebService(AOwner), FPNFe(AOwner), FPConfiguracoesNFe(static_cast<TConfiguracoesNFe&>(AOwner.Configuracoes())) {}

void TNFeWebService::Clear() {
    TDFeWebService::Clear();
    // Resets the judgement so Relogio reads as no answer until the next RetornoExtraido.
    Relogio = {};
    Status = stIdle;
    // Requests present the certificate for HTTP again after a Clear, whatever an earlier run set.
    FPNFe.SSL().UseCertificateHTTP = true;
}

void TNFeWebService::InicializarServico() {
    TDFeWebService::InicializarServico();
    // Saved before the run so that FinalizarServico can put back the SSL type and header element,
    // which a run may change in between.
    FSSLTypeSalvo = FPNFe.SSL().SSLType;
    FHeaderElementSalvo = HeaderElement;
    // Only document versions up to ve310 keep the header element; for later ones it is emptied for
    // this run and restored afterwards.
    if (FPConfiguracoesNFe.Geral().VersaoDF > ve310) HeaderElement.clear();
    FPNFe.SetStatus(Status);
}

void TNFeWebService::FinalizarServico() {
    FPNFe.SSL().SSLType = FSSLTypeSalvo;
    HeaderElement = FHeaderElementSalvo;
    FPNFe.SetStatus(stIdle);
}

void TNFeWebService::DefinirURL() {
    auto& ws = FPConfiguracoesNFe.WebServices();
    LerURL(FPNFe.GetNomeModeloDFe(), UFParaServico(ws.UF()), ws.Ambiente,
           VersaoDFToDbl(FPConfiguracoesNFe.Geral().VersaoDF));
}

void TNFeWebService::LerURL(const std::string& modelo, const std::string& uf, TFiscTipoAmbiente ambiente,
                            double versao) {
    // Cleared first so that no value from an earlier look-up carries over; anything still empty
    // afterwards is filled by DefinirServicoPadrao.
    VersaoServico.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    FPNFe.LerServicoDeParams(modelo, uf, ambiente, LayOutToServico(Layout), versao, URL, Servico, SoapAction);
    // The requested version is formatted as "0.00", so a version of 4.0 becomes "4.00".
    VersaoServico = FormatarVersao(versao);
}

std::string TNFeWebService::DataHoraOuVazio(TDateTime d) {
    // A zero date-time gives an empty string instead of a formatted epoch.
    return d.Value() == 0 ? std::string() : FormatarDataHora(d);
}

std::string TNFeWebService::UFParaServico(const std::string& uf) const {
    // In the SVC-AN and SVC-RS contingency forms, the request goes to the shared authority
    // whatever state is configured; every other form passes the state through.
    switch (FPConfiguracoesNFe.Geral().FormaEmissao) {
        case teSVCAN: return "SVC-AN";
        case teSVCRS: return "SVC-RS";
        default: return uf;
    }
}

std::string TNFeWebService::NomeModelo(const std::string& codigo) const {
    bool ok = false;
    const TModeloDF modelo = StrToModeloDF(ok, codigo);
    // A code that StrToModeloDF does not accept falls back to the configured model's name instead
    // of failing.
    return ok ? ModeloDFToNome(modelo) : FPNFe.GetNomeModeloDFe();
}

void TNFeWebService::DefinirServicoPadrao(const std::string& nome, const std::string& operacao) {
    // Each value is set only when it is empty, so a name from the table wins. For example, the
    // status service gets the prefix plus "NFeStatusServico4", and its SoapAction is that plus
    // "/nfeStatusServicoNF".
    if (Servico.empty()) Servico = GerarPrefixoWsdl() + nome;
    if (SoapAction.empty()) SoapAction = Servico + operacao;
}

std::string TNFeWebService::GerarVersaoDadosSoap() {
    // When LerURL set no version, the layout's version is read from the parameters and kept for
    // later calls.
    if (VersaoServico.empty()) VersaoServico = FPNFe.LerVersaoDeParams(Layout);
    return "<versaoDados>" + VersaoServico + "</versaoDados>";
}

void TNFeWebService::PrepararWrapper(TProcNFe& wrapper) const {
    CopiarOpcoes(wrapper.Gerador().Opcoes);
    // Assign changes the shared time-zone settings and not only the wrapper's, so every later date
    // formatted through them follows the configuration.
    ObterTimeZoneConf().Assign(FPConfiguracoesNFe.WebServices().TimeZoneConf);
}

// Every answer that dates itself is judged as it is read: its moment
// (dhRecbto) with the status of the document it answers for (its
// protocol's, when it carries one) else its own.
void TNFeWebService::RetornoExtraido() {
    std::string dhRecbto;
    int cStat = 0;
    LeituraRetorno::LerRetorno(RetWS, [&](const TFiscXmlNode& raiz) {
        // protocolo is null when the answer has no protNFe/infProt; the answer's own status is
        // read instead.
        const TFiscXmlNode* protocolo = LeituraRetorno::Filho(LeituraRetorno::Filho(&raiz, "protNFe"), "infProt");
        cStat = LeituraRetorno::Status(protocolo ? protocolo : &raiz, false);
        dhRecbto = LeituraRetorno::Texto(&raiz, "dhRecbto");
        return true;
    });
    TRelogioAutoridade& relogio = FPNFe.RelogioAutoridade();
    // The status and the authority's time are judged against the clock's current reading. An
    // answer without dhRecbto passes an empty string.
    Relogio = relogio.Julgar(dhRecbto, relogio.Agora(), cStat);
}
