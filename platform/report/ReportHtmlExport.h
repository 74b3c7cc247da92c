#pragma once
// A web page: each page a box of the page's size in millimetres, each item
// placed where it stands on the page (pictures embedded as PNG).
#include "platform/report/ReportExportFilter.h"

class TReportHtmlExport : public TReportExportFilter {
public:
    std::string Nome() const override { return "Página da Web"; }
    std::string Extensao() const override { return "html"; }
    void Salva(const TReportDocument& doc, const std::string& arquivo) const override;
    std::string Html(const TReportDocument& doc) const;
};
