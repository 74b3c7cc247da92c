#include "fiscal/ssl/FiscDFeSSLHttpClass.h"

#include "fiscal/base/FiscExceptions.h"

void TDFeSSLHttpClass::PrepararRequisicao() {
    DataResp.clear();
    HTTPResultCode = 0;
    InternalErrorCode = 0;
}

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
        HeaderReq.Clear();
        if (!AAuthorizationHeader.empty()) HeaderReq.AddHeader("Authorization", AAuthorizationHeader);
        SoapAction = ASoapAction;
        MimeType = AMimeType;
        HTTPMethod(metodo, AURL);
        resposta = DataResp;
    } catch (const std::exception&) {
        // The back-end's own description goes into LastErrorDesc.
        falhou = true;
        resposta = DataResp;
    }
    if (falhou || (AValidateReturnCode && (HTTPResultCode < 200 || HTTPResultCode > 202)))
        throw EFiscDFeException("Erro Interno: " + std::to_string(InternalErrorCode) +
                                "\r\nErro HTTP: " + std::to_string(HTTPResultCode) + "\r\nURL: " + URL + "\r\n" +
                                LastErrorDesc() + "\r\n" + resposta);
    return resposta;
}
