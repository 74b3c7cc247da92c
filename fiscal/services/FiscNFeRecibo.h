#pragma once
// The batch-receipt query (consReciNFe): asks the configured state's
// authority for the outcome of the batch it received under a receipt number
// (nRec) and reads one authorisation protocol per note of the batch. True
// when the batch is processed (104); the notes' own outcomes are in
// NFeRetorno.ProtNFe. The loaded notes are not touched.
#include <string>

#include "fiscal/nfe/FiscNFe.RetConsReci.h"
#include "fiscal/services/FiscNFeWebService.h"
#include "platform/DateTime.h"

class TNFeRecibo : public TNFeWebService {
public:
    using TNFeWebService::TNFeWebService;

    // Input: the receipt number (15 digits), read trimmed; another text is
    // refused before anything is sent.
    std::string Recibo;

    std::string versao;
    TFiscTipoAmbiente TpAmb = taProducao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    TDateTime dhRecbto;
    int cMsg = 0;
    std::string xMsg;
    // The whole answer, with the protocols of the batch's notes.
    TRetConsReciNFe NFeRetorno;

    void Clear() override;

protected:
    std::string NomeClasse() const override { return "TNFeRecibo"; }
    void DefinirServicoEAction() override { DefinirServicoPadrao("NFeRetAutorizacao4", "/nfeRetAutorizacaoLote"); }
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    std::string GerarMsgLog() override;
    // The receipt's digits (names of saved files keep digits only).
    std::string GerarPrefixoArquivo() override;
};
