#include "platform/report/ReportExportFilter.h"

#include "platform/report/ReportHtmlExport.h"
#include "platform/report/ReportPdfExport.h"
#include "platform/report/ReportPlainTextExport.h"
#include "platform/report/ReportRtfExport.h"
#include "platform/report/ReportXlsxExport.h"

const std::vector<std::unique_ptr<TReportExportFilter>>& TReportExportFilter::Filtros() {
    static const std::vector<std::unique_ptr<TReportExportFilter>> filtros = [] {
        std::vector<std::unique_ptr<TReportExportFilter>> f;
        f.push_back(std::make_unique<TReportHtmlExport>());
        f.push_back(std::make_unique<TReportRtfExport>());
        f.push_back(std::make_unique<TReportPlainTextExport>());
        f.push_back(std::make_unique<TReportXlsxExport>());
        f.push_back(std::make_unique<TReportPdfExport>());
        return f;
    }();
    return filtros;
}
