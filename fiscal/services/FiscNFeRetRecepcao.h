#pragma once
// The batch-receipt query. Every batch is sent synchronously, so no receipt
// query is made: each sending only resets this holder.
#include <string>

#include "fiscal/services/FiscNFeWebService.h"

class TNFeRetRecepcao : public TNFeWebService {
public:
    using TNFeWebService::TNFeWebService;

    std::string Recibo;
    std::string Protocolo;
    std::string ChaveNFe;
    std::string versao;
    TFiscTipoAmbiente TpAmb = taProducao;
    std::string verAplic;
    int cStat = 0;
    int cUF = 0;
    std::string xMotivo;
    int cMsg = 0;
    std::string xMsg;

    void Clear() override;

protected:
    std::string NomeClasse() const override { return "TNFeRetRecepcao"; }
};
