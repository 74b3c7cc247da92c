#pragma once
// Lays a report's bands out into pages: page header at the top of each
// page, title on the first, the sections' bands in order with page breaks
// before a band that does not fit (column headers of the section printing
// repeated after the page header), the summary, and the page footer at the
// bottom of each page. A report whose height follows its content gets one
// page as tall as what was printed.
#include <vector>

#include "platform/report/Report.h"
#include "platform/report/ReportDocument.h"

class TReportLayout {
public:
    explicit TReportLayout(TReport& relatorio) : r_(relatorio) {}
    TReportDocument Executa();

private:
    void Imprime(TReportBand& faixa);
    void ImprimeTodas(const std::vector<std::unique_ptr<TReportBand>>& faixas);
    void ImprimeSecao(TReportSection& secao);
    void ImprimeLinhas(TReportSection& secao);
    void NovaPagina();
    void FechaPagina();
    double AlturaRodape() const;
    double Limite() const;

    TReport& r_;
    TReportDocument doc_;
    double y_ = 0;
    double inicioCorpo_ = 0;
    bool emCabecalho_ = false;
    bool repetindo_ = false;  // printing the column headers again on a new page
    std::vector<TReportSection*> ativas_;
};
