#pragma once
// Options of the text generator, with their defaults.
#include <string>

#include "fiscal/xml/FiscFormatoCampo.h"

class TGeradorOpcoes {
public:
    char DecimalChar = '.';
    bool SomenteValidar = false;
    bool IdentarXML = false;
    bool RetirarEspacos = true;
    bool RetirarAcentos = true;
    int NivelIdentacao = 0;
    int TamanhoIdentacao = 3;
    bool SuprimirDecimais = false;
    bool TagVaziaNoFormatoResumido = true;
    std::string FormatoAlerta = CFormatoAlertaPadrao;
    std::string QuebraLinha;  // line breaks inside a field are deleted by default
};
