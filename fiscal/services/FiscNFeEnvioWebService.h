#pragma once
// A free exchange: a whole SOAP envelope, written by the caller, sent as it
// is to the given address with the given SOAP action ("*" sends none), over
// the same transport, certificate, saving and log as every service. The
// answer's SOAP body content is in RetWS; true when there is one.
#include <string>

#include "fiscal/services/FiscNFeWebService.h"

class TNFeEnvioWebService : public TNFeWebService {
public:
    using TNFeWebService::TNFeWebService;

    std::string XMLEnvio;
    std::string URLEnvio;
    std::string SOAPActionEnvio;

    void Clear() override;

protected:
    std::string NomeClasse() const override { return "TNFeEnvioWebService"; }
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override { DadosMsg = XMLEnvio; }
    void DefinirEnvelopeSoap() override { EnvelopeSoap = XMLEnvio; }
    bool TratarResposta() override;
    std::string GerarMsgLog() override;
    std::string GerarMsgErro(const std::exception&) override;
};
