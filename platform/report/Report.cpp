/*
 * Builds the report's bands and sections, prepares it, and sends the prepared pages to each
 * output. Each factory appends a band or section owned through unique_ptr and returns a reference
 * to it. That reference stays valid as the vector grows, because only the pointer moves. Every
 * output method calls Preparar again: it runs AntesPreparar, lays the report out with
 * TReportLayout, and gives the resulting TReportDocument to one exporter, the printer or the
 * preview.
 */
#include "platform/report/Report.h"

#include "platform/report/ReportHtmlExport.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportMetrics.h"
#include "platform/report/ReportPdfExport.h"
#include "platform/report/ReportPlainTextExport.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPrinter.h"
#include "platform/report/ReportRtfExport.h"
#include "platform/report/ReportXlsxExport.h"

TReport::TReport() : TReport(TReportMetrics::Fonte()) {}

TReport::TReport(QFont fonte) : Fonte(std::move(fonte)) {}

// The band takes a copy of Fonte when it is created, so changing Fonte later affects only bands
// created after that.
TReportBand& TReport::Nova(std::vector<std::unique_ptr<TReportBand>>& lista, TBandKind tipo, double altura) {
    lista.push_back(std::make_unique<TReportBand>(tipo, altura, Fonte));
    return *lista.back();
}

TReportBand& TReport::Titulo(double altura) { return Nova(titulos_, TBandKind::Titulo, altura); }
TReportBand& TReport::CabecalhoPagina(double altura) { return Nova(cabecalhos_, TBandKind::CabecalhoPagina, altura); }
TReportBand& TReport::RodapePagina(double altura) { return Nova(rodapes_, TBandKind::RodapePagina, altura); }
TReportBand& TReport::Resumo(double altura) { return Nova(resumos_, TBandKind::Resumo, altura); }

TReportSection& TReport::Secao(TReportDataSource* fonte) {
    secoes_.push_back(std::make_unique<TReportSection>(fonte, Fonte));
    return *secoes_.back();
}

TReportDocument TReport::Preparar() {
    // Depois runs DepoisPreparar from its destructor, so it runs whether Executa returns or
    // throws.
    struct Depois {
        TReport& r;
        ~Depois() {
            if (r.DepoisPreparar) r.DepoisPreparar();
        }
    };
    // AntesPreparar runs before the guard exists, so when it throws, DepoisPreparar does not run.
    if (AntesPreparar) AntesPreparar();
    Depois depois{*this};
    return TReportLayout(*this).Executa();
}

// Each output prepares on its own, so saving a PDF and then printing runs the events and reads the
// data sources twice.
void TReport::SalvarPDF(const std::string& arquivo) { TReportPdfExport().Salva(Preparar(), arquivo); }
void TReport::SalvarPDF(QIODevice& destino) { TReportPdfExport().Salva(Preparar(), destino); }
void TReport::Imprimir(const std::string& impressora, int copias) {
    TReportPrinter::Imprime(Preparar(), impressora, copias);
}
void TReport::Imprimir(QPrinter& impressora) { TReportPrinter::Imprime(Preparar(), impressora); }
void TReport::Visualizar(QWidget* pai) { TReportPreview::Mostra(Preparar(), pai); }
void TReport::SalvarXLSX(const std::string& arquivo) { TReportXlsxExport().Salva(Preparar(), arquivo); }
void TReport::SalvarRTF(const std::string& arquivo) { TReportRtfExport().Salva(Preparar(), arquivo); }
void TReport::SalvarHTML(const std::string& arquivo) { TReportHtmlExport().Salva(Preparar(), arquivo); }
void TReport::SalvarTexto(const std::string& arquivo) { TReportPlainTextExport().Salva(Preparar(), arquivo); }
