/*
 * Sends the HTTP request held in the public fields and turns a failed exchange into a log entry
 * and an exception. HTTPMethod sets the method and the address and calls Execute, which in this
 * base class only resets the answer. Enviar fills the request, runs HTTPMethod and checks the
 * outcome.
 */
#include "fiscal/ssl/FiscDFeSSLHttpClass.h"

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/ssl/FiscErroHttp.h"
#include "fiscal/xml/FiscMascaraSegredos.h"
#include "platform/Utf8.h"
#include "platform/os/RegistroFalhas.h"

namespace {

// How much of a failed answer's body the log of failures keeps.
constexpr size_t CMaximoCorpoNoLog = 4000;

}  // namespace

void TDFeSSLHttpClass::PrepararRequisicao() {
    DataResp.clear();
    HTTPResultCode = 0;
    InternalErrorCode = 0;
}

// LogFile is kept.
void TDFeSSLHttpClass::Clear() {
    DataReq.clear();
    DataResp.clear();
    HeaderReq.Clear();
    HeaderResp.Clear();
    HTTPResultCode = 0;
    InternalErrorCode = 0;
    URL.clear();
    Method.clear();
    SoapAction.clear();
    MimeType.clear();
}

void TDFeSSLHttpClass::HTTPMethod(const std::string& AMethod, const std::string& AURL) {
    Method = AMethod;
    URL = AURL;
    Execute();
}

std::string TDFeSSLHttpClass::Enviar(const std::string& ConteudoXML, const std::string& AURL,
                                     const std::string& ASoapAction, const std::string& AMimeType,
                                     const std::string& AAuthorizationHeader, bool AValidateReturnCode) {
    std::string resposta;
    bool falhou = false;
    try {
        DataReq = ConteudoXML;
        const std::string metodo = ConteudoXML.empty() ? "GET" : "POST";
        // Headers are rebuilt on each send, so a previous Authorization header does not carry
        // over.
        HeaderReq.Clear();
        if (!AAuthorizationHeader.empty()) HeaderReq.AddHeader("Authorization", AAuthorizationHeader);
        SoapAction = ASoapAction;
        MimeType = AMimeType;
        HTTPMethod(metodo, AURL);
        resposta = DataResp;
    } catch (const std::exception&) {
        // The back-end's own description goes into LastErrorDesc.
        falhou = true;
        // Keeps whatever body arrived before the failure, for the log.
        resposta = DataResp;
    }
    // With this base class the status stays 0, so a validated send always raises.
    if (falhou || (AValidateReturnCode && (HTTPResultCode < 200 || HTTPResultCode > 202))) {
        // The address and the body are for whoever looks into the failure, not for the cashier.
        const std::string codigos =
            "Erro Interno: " + std::to_string(InternalErrorCode) + "\r\nErro HTTP: " + std::to_string(HTTPResultCode);
        // The body is masked before being cut to CMaximoCorpoNoLog, so cutting cannot expose part
        // of a secret.
        RegistraFalha("SEFAZ", codigos + "\r\nURL: " + URL + "\r\n" + LastErrorDesc() + "\r\n" +
                                   utf8::Left(MascararSegredos(resposta), CMaximoCorpoNoLog));
        throw EFiscDFeException(InternalErrorCode != 0 || falhou ? codigos + "\r\n" + LastErrorDesc()
                                                                 : DescreverStatusHttp(HTTPResultCode));
    }
    return resposta;
}
