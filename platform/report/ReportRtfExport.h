#pragma once
// Rich text: the page size, and each line of text as a paragraph whose
// texts stand at tab stops where they stand on the page (right-aligned
// texts on right tabs, centred ones on centred tabs); a page break between
// pages.
#include "platform/report/ReportExportFilter.h"

class TReportRtfExport : public TReportExportFilter {
public:
    std::string Nome() const override { return "Formato RichText (Word)"; }
    std::string Extensao() const override { return "rtf"; }
    void Salva(const TReportDocument& doc, const std::string& arquivo) const override;
    std::string Rtf(const TReportDocument& doc) const;
};
