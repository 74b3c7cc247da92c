#pragma once
// Reads the tax authority's answer to the service status query (retConsStatServ).
#include <string>

#include "fiscal/codes/FiscCodigosNFe.h"
#include "platform/DateTime.h"

class TRetConsStatServ {
public:
    std::string XmlRetorno;

    std::string versao;
    TFiscTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    TDateTime dhRecbto;
    int tMed = 0;
    TDateTime dhRetorno;
    std::string xObs;

    // False for an empty text or one that does not parse.
    bool LerXml();
};
