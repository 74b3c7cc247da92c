#pragma once
// The cancellation answer (retCancNFe/infCanc) of a situation answer.
#include <string>

#include "fiscal/codes/FiscCodigosNFe.h"
#include "platform/DateTime.h"

class TRetCancNFe {
public:
    std::string versao;
    TFiscTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    std::string chNFE;
    TDateTime dhRecbto;
    std::string nProt;
};
