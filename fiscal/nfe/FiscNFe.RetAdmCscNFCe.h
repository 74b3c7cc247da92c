#pragma once
// Reads the state's answer to the administration of the NFC-e security codes
// (retAdmCscNFCe): the status, the operation answered and the codes it lists.
#include <string>
#include <vector>

#include "fiscal/codes/FiscCodigosNFe.h"

struct TDadosCsc {
    std::string idCsc;
    std::string codigoCsc;
};

class TRetAdmCscNFCe {
public:
    std::string XmlRetorno;

    std::string versao;
    TFiscTipoAmbiente tpAmb = taHomologacao;
    bool indOpInformado = false;  // indOp held a known operation
    TIndOperacao indOp = ioConsultaCSC;
    int cStat = 0;
    std::string xMotivo;
    std::vector<TDadosCsc> dadosCsc;

    // False for an empty text, a text that does not parse or any failure while reading.
    bool LerXml();
};
