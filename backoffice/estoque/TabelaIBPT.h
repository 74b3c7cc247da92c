#pragma once
// The approximate-tax table (IBPT) as the CSV file the supplier publishes:
// a header line, then one line per code with 13 fields separated by ";"
// (code; ex; kind; description; federal national, federal imported, state
// and municipal rates; validity start and end "dd/mm/yyyy"; key; version;
// source). Fields may be enclosed in double quotes; rates take "," or "." as
// the decimal separator; the file may be UTF-8 or Latin-1/Windows-1252.
//
// LeTabelaIBPT reads the text only (no file, no database), the whole of it:
// a line with another number of fields, an empty kind or a rate above 100 is
// skipped and counted, an empty line is passed over, the rows keep the file's
// order. A text that is not the table (no such header, an encoding that is
// neither, a validity that ends before it starts) or that was cut short (a
// last line, without its line break, that does not end with the table's
// validity, key, version and source) raises Exception with the reason in
// Portuguese.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"

struct TLinhaIBPT {
    std::string codigo;  // digits: an NCM (kind 0) with 8, a lost leading zero put back; up to 9 else
    int ex = 0;
    int tipo = 0;
    std::string descricao;  // without accents, at most 254 characters
    double nacionalFederal = 0, importadosFederal = 0, estadual = 0, municipal = 0;
};

struct TTabelaIBPT {
    std::vector<TLinhaIBPT> linhas;
    // Of the first data line, for the whole table.
    std::optional<TDateTime> vigenciaInicio, vigenciaFim;
    std::string chave, versao, fonte;
    int ignoradas = 0;  // data lines left out
};

TTabelaIBPT LeTabelaIBPT(std::string_view conteudo);

// Each accented letter of "áäàãâ...çÇ" becomes its plain letter; every other
// character is kept.
std::string SemAcentos(std::string_view texto);
// A rate as written in the table: "," or "." as the decimal separator (the
// last one when several occur); empty, negative or unreadable: 0.
double AliquotaIBPT(std::string_view texto);
