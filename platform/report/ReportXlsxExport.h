#pragma once
// Spreadsheet (XLSX, through libxlsxwriter): one row per line of the
// report's body (title, each section's title and column headers, group
// headers and footers, rows and totals), one cell per text from left to
// right under the columns of the section's header; values that are numbers
// go as numbers with the places they print with, a total's label beside it.
// What prints in bold is bold; each column is as wide as its longest cell;
// the sheet is named after the report (NomeFolha, else its title) and
// prints one page wide.
#include "platform/report/ReportExportFilter.h"

class TReportXlsxExport : public TReportExportFilter {
public:
    std::string Nome() const override { return "Planilha Excel"; }
    std::string Extensao() const override { return "xlsx"; }
    void Salva(const TReportDocument& doc, const std::string& arquivo) const override;
};
