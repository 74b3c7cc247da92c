#pragma once
// A banded report: page set-up, the page bands (title, page header, page
// footer, summary) and the body sections in order. Preparar lays the bands
// out into pages; the outputs (PDF file or stream, printer, preview, the
// exports) print the prepared pages.
//
//   TReport r;
//   r.Pagina = TReportPageSetup::Bobina(80);
//   auto& s = r.Secao(&linhas);
//   s.Detalhe(5).Campo({0, 0, 40, 5}, linhas.Campo("PRODUTO"));
//   r.SalvarPDF("/tmp/recibo.pdf");
#include <QFont>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/report/ReportBand.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportPageSetup.h"
#include "platform/report/ReportSection.h"

class QIODevice;
class QPrinter;
class QWidget;

class TReport {
public:
    TReport();
    explicit TReport(QFont fonte);
    TReport(const TReport&) = delete;
    TReport& operator=(const TReport&) = delete;

    TReportPageSetup Pagina;
    std::string NomeDocumento;  // print job and PDF title
    std::string NomeFolha;      // spreadsheet sheet (empty: NomeDocumento)
    QFont Fonte;                // of the bands created after it is set
    // Run around each preparation (open and close the data); DepoisPreparar
    // runs also when the preparation fails.
    std::function<void()> AntesPreparar, DepoisPreparar;

    TReportBand& Titulo(double altura);
    TReportBand& CabecalhoPagina(double altura);
    TReportBand& RodapePagina(double altura);
    TReportBand& Resumo(double altura);
    TReportSection& Secao(TReportDataSource* fonte = nullptr);
    double LarguraUtil() const { return Pagina.LarguraUtil(); }

    const std::vector<std::unique_ptr<TReportBand>>& Titulos() const { return titulos_; }
    const std::vector<std::unique_ptr<TReportBand>>& CabecalhosPagina() const { return cabecalhos_; }
    const std::vector<std::unique_ptr<TReportBand>>& RodapesPagina() const { return rodapes_; }
    const std::vector<std::unique_ptr<TReportBand>>& Resumos() const { return resumos_; }
    const std::vector<std::unique_ptr<TReportSection>>& Secoes() const { return secoes_; }

    TReportDocument Preparar();

    // Outputs: each prepares the report and prints the pages.
    void SalvarPDF(const std::string& arquivo);
    void SalvarPDF(QIODevice& destino);
    // On the printer of that name (CUPS queue; empty: the default printer).
    void Imprimir(const std::string& impressora, int copias = 1);
    void Imprimir(QPrinter& impressora);
    // A modal preview with printing and the export filters.
    void Visualizar(QWidget* pai = nullptr);
    void SalvarXLSX(const std::string& arquivo);
    void SalvarRTF(const std::string& arquivo);
    void SalvarHTML(const std::string& arquivo);
    void SalvarTexto(const std::string& arquivo);

private:
    TReportBand& Nova(std::vector<std::unique_ptr<TReportBand>>& lista, TBandKind tipo, double altura);

    std::vector<std::unique_ptr<TReportBand>> titulos_, cabecalhos_, rodapes_, resumos_;
    std::vector<std::unique_ptr<TReportSection>> secoes_;
};
