/*
 * Lists the exports the preview offers and adds an export's extension to a file name.
 */
#include "platform/report/ReportExportFilter.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/report/ReportHtmlExport.h"
#include "platform/report/ReportPdfExport.h"
#include "platform/report/ReportPlainTextExport.h"
#include "platform/report/ReportRtfExport.h"
#include "platform/report/ReportXlsxExport.h"

const std::vector<std::unique_ptr<TReportExportFilter>>& TReportExportFilter::Filtros() {
    // The lambda runs once, on the first call; the same list is returned for the rest of the
    // program.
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

std::string TReportExportFilter::ComExtensao(const std::string& arquivo) const {
    // Only the last part of the path is checked, so a dot in a folder name such as
    // "/tmp/a.b/caixa" is not taken as the extension.
    const std::string nome = std::filesystem::path(arquivo).filename().string();
    const size_t ponto = nome.rfind('.');
    const std::string atual = ponto == std::string::npos ? std::string() : nome.substr(ponto + 1);
    const std::string esperada = Extensao();
    // Compared without regard to case: "Caixa.PDF" is kept as it is, while "caixa.pdf.bak" becomes
    // "caixa.pdf.bak.pdf".
    const bool igual = atual.size() == esperada.size() &&
                       std::equal(atual.begin(), atual.end(), esperada.begin(), [](char a, char b) {
                           // tolower needs the byte as unsigned char; bytes above 127, as in UTF-8
                           // names, would otherwise be passed as negative values.
                           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                       });
    return igual ? arquivo : arquivo + "." + esperada;
}
