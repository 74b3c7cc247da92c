#pragma once
// The service status query (consStatServ): is the configured state's
// authority answering? True for 107 (service in operation).
#include <string>

#include "fiscal/services/FiscNFeWebService.h"
#include "platform/DateTime.h"

class TNFeStatusServico : public TNFeWebService {
public:
    using TNFeWebService::TNFeWebService;

    std::string versao;
    TFiscTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    TDateTime dhRecbto;
    int TMed = 0;
    TDateTime dhRetorno;
    std::string xObs;

    void Clear() override;

protected:
    std::string NomeClasse() const override { return "TNFeStatusServico"; }
    void DefinirServicoEAction() override { DefinirServicoPadrao("NFeStatusServico4", "/nfeStatusServicoNF"); }
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    std::string GerarMsgLog() override;
    std::string GerarMsgErro(const std::exception&) override;

private:
    // The SVRS clock answers one hour ahead outside daylight saving.
    TDateTime CorrigirRecebimento(TDateTime recebido) const;
};
