#pragma once
// Options of every fiscal tree writer, with their defaults; writers of a
// document kind derive their own options from this class.
#include <string>

#include "fiscal/xml/FiscFormatoCampo.h"

class TFiscXmlWriterOptions {
public:
    virtual ~TFiscXmlWriterOptions() = default;
    bool operator==(const TFiscXmlWriterOptions&) const = default;

    char DecimalChar = '.';
    bool SomenteValidar = false;
    bool RetirarEspacos = true;
    bool RetirarAcentos = true;
    bool IdentarXML = false;  // carried for callers; the tree writer never indents
    bool SuprimirDecimais = false;
    std::string FormatoAlerta = CFormatoAlertaPadrao;
    std::string QuebraLinha = ";";
};
