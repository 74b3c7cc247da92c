#pragma once
// The prepared pages of a report: page size and what each page draws.
// Texts may carry the tokens TokenPagina and TokenTotalPaginas, replaced
// by the page number and the page count when they are output.
#include <string>
#include <vector>

#include "platform/report/ReportItem.h"

struct TReportPlacedBand {
    TBandKind Tipo;
    double Topo = 0, Altura = 0;  // mm
    // A section's column header printed again at the top of a new page.
    bool Repetida = false;
};

struct TReportPage {
    std::vector<TReportItem> Itens;
    std::vector<TReportPlacedBand> Faixas;
};

class TReportDocument {
public:
    static constexpr const char* TokenPagina = "\x01PAG\x01";
    static constexpr const char* TokenTotalPaginas = "\x01TOT\x01";

    double Largura = 210, Altura = 297;  // mm
    std::string Titulo;
    std::string Folha;  // the spreadsheet sheet's name (empty: Titulo)
    std::vector<TReportPage> Paginas;

    // The item's text with the page tokens of page `pagina` (0-based) replaced.
    std::string TextoFinal(const TReportItem& item, size_t pagina) const;
};
