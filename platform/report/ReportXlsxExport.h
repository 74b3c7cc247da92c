#pragma once
// Spreadsheet (XLSX, through libxlsxwriter): the first column-header line,
// then one row per line of the detail bands, one cell per text from left
// to right; values that are numbers go as numbers.
#include "platform/report/ReportExportFilter.h"

class TReportXlsxExport : public TReportExportFilter {
public:
    std::string Nome() const override { return "Planilha Excel"; }
    std::string Extensao() const override { return "xlsx"; }
    void Salva(const TReportDocument& doc, const std::string& arquivo) const override;
};
