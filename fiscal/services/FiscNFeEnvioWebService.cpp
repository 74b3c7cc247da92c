/*
 * Passes a caller-written SOAP envelope unchanged to URLEnvio and returns the answer's body
 * content. DefinirURL and DefinirServicoEAction take the address and the action from the caller,
 * not from the service tables.
 */
#include "fiscal/services/FiscNFeEnvioWebService.h"

#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/base/FiscXmlUtil.h"

void TNFeEnvioWebService::Clear() {
    TNFeWebService::Clear();
    Status = stEnvioWebService;
    ArqEnv = "ped-env";
    ArqResp = "env";
}

void TNFeEnvioWebService::DefinirURL() {
    // No service version applies to a free exchange.
    VersaoServico.clear();
    URL = fiscstr::Trim(URLEnvio);
}

void TNFeEnvioWebService::DefinirServicoEAction() {
    SoapAction = fiscstr::Trim(SOAPActionEnvio);
    Servico = SoapAction;
}

bool TNFeEnvioWebService::TratarResposta() {
    ExtrairRetWS({"Body"});
    Msg = RetWS;
    return true;
}

std::string TNFeEnvioWebService::GerarMsgLog() {
    return "Envio para: " + URL + "\r\nResposta: " + std::to_string(RetWS.size()) + " caracteres\r\n";
}

std::string TNFeEnvioWebService::GerarMsgErro(const std::exception&) {
    return "WebService " + URL + ":\r\n- Inativo ou Inoperante tente novamente.";
}
