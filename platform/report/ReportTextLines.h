#pragma once
// The texts of prepared pages read as lines: the text items of each band
// that stand at the same height, left to right. The row-based exports
// (spreadsheet, rich text, plain text) write these.
#include <string>
#include <vector>

#include "platform/report/ReportDocument.h"

struct TReportTextLine {
    size_t Pagina = 0;
    TBandKind Faixa = TBandKind::Detalhe;
    int NumeroFaixa = 0;    // the band's number on its page
    bool Repetida = false;  // of a column header printed again on a new page
    double Topo = 0;        // mm
    std::vector<const TReportItem*> Itens;
};

class TReportTextLines {
public:
    static std::vector<TReportTextLine> Le(const TReportDocument& doc);
};
