#pragma once
// An export of prepared pages to a file, with the name the preview shows.
// Filtros() lists every export the preview offers: "Documento PDF",
// "Planilha Excel", "Formato RichText (Word)", "Página da Web" and
// "Matricial" (plain text for dot-matrix printers).
#include <memory>
#include <string>
#include <vector>

#include "platform/report/ReportDocument.h"

class TReportExportFilter {
public:
    virtual ~TReportExportFilter() = default;
    virtual std::string Nome() const = 0;
    virtual std::string Extensao() const = 0;  // without the dot
    // The file name a user typed, with this export's extension added when it
    // does not end with it already (any case): "caixa" -> "caixa.pdf".
    std::string ComExtensao(const std::string& arquivo) const;
    // Raises Exception when the file cannot be written.
    virtual void Salva(const TReportDocument& doc, const std::string& arquivo) const = 0;

    static const std::vector<std::unique_ptr<TReportExportFilter>>& Filtros();
};
