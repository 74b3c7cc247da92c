#pragma once
// PDF of prepared pages through QPdfWriter, into a file (its folder is
// created when missing) or any output device.
#include "platform/report/ReportExportFilter.h"

class QIODevice;

class TReportPdfExport : public TReportExportFilter {
public:
    std::string Nome() const override { return "Documento PDF"; }
    std::string Extensao() const override { return "pdf"; }
    void Salva(const TReportDocument& doc, const std::string& arquivo) const override;
    void Salva(const TReportDocument& doc, QIODevice& destino) const;

    std::string Criador = "PDV";
};
