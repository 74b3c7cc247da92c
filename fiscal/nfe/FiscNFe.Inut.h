#pragma once
// The disablement request inutNFe: its Id (state, year, emitter, model,
// series, number range) and the infInut group, ready to be signed.
#include <string>

#include "fiscal/codes/FiscCodigosNFe.h"

class TinutNFe {
public:
    TFiscTipoAmbiente tpAmb = taHomologacao;
    int cUF = 0;
    int ano = 0;
    std::string CNPJ;
    int modelo = 0;
    int serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    std::string xJust;
    std::string Versao;
    std::string NameSpaceURI;

    std::string IDInutilizacao;

    // One line, no declaration; builds IDInutilizacao first.
    std::string GerarXML();
};
