#pragma once
// Reads the tax authority's answer to a disablement (retInutNFe/infInut).
#include <string>

#include "fiscal/codes/FiscCodigosNFe.h"
#include "platform/DateTime.h"

class TRetInutNFe {
public:
    std::string XmlRetorno;

    std::string versao;
    std::string Id;
    TFiscTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    std::string xJust;
    int cUF = 0;
    int ano = 0;
    std::string CNPJ;
    int Modelo = 0;
    int Serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    TDateTime dhRecbto;
    std::string nProt;

    // False for an empty text or one that cannot be read.
    bool LerXml();
};
