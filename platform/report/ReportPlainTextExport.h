#pragma once
// Plain text for dot-matrix printers: each line of text laid on a grid of
// 10 characters per inch (2.54 mm a character), texts placed by their
// position and alignment, pages separated by a form feed.
#include "platform/report/ReportExportFilter.h"

class TReportPlainTextExport : public TReportExportFilter {
public:
    std::string Nome() const override { return "Matricial"; }
    std::string Extensao() const override { return "txt"; }
    void Salva(const TReportDocument& doc, const std::string& arquivo) const override;
    std::string Texto(const TReportDocument& doc) const;
};
