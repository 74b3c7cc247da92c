#pragma once
// A part of a report's body that runs over a data source: its column
// header bands once (repeated at the top of each new page while its rows
// print), then for each row the headers of the groups that start, the
// detail bands and the sub-sections (a sub-section runs over its own
// source, usually a detail of this one, after each row), then the footers
// of the groups that end; finally its footer bands. Without a data source
// the detail bands print once.
#include <QFont>

#include <functional>
#include <memory>
#include <vector>

#include "platform/report/ReportBand.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportGroup.h"
#include "platform/report/ReportTotal.h"

class TReportSection {
public:
    TReportSection(TReportDataSource* fonte, QFont fonte_texto);
    TReportSection(const TReportSection&) = delete;
    TReportSection& operator=(const TReportSection&) = delete;

    TReportDataSource* Fonte;
    // Runs once per row before its bands (accumulators of the layout).
    std::function<void()> AoImprimirLinha;

    TReportBand& CabecalhoColunas(double altura);
    TReportBand& Detalhe(double altura);
    TReportBand& Rodape(double altura);
    // Groups nest in the order they are added (0 the outermost).
    TReportGroup& Grupo(std::function<TReportValue()> quebra);
    TReportSection& SubSecao(TReportDataSource* fonte);
    // A sum and count of `valor` over the rows; `grupo` >= 0 clears it when
    // that group (or an outer one) starts.
    TReportTotal& Total(std::function<TReportValue()> valor, int grupo = -1);

    const std::vector<std::unique_ptr<TReportBand>>& CabecalhosColunas() const { return cabecalhos_; }
    const std::vector<std::unique_ptr<TReportBand>>& Detalhes() const { return detalhes_; }
    const std::vector<std::unique_ptr<TReportBand>>& Rodapes() const { return rodapes_; }
    const std::vector<std::unique_ptr<TReportGroup>>& Grupos() const { return grupos_; }
    const std::vector<std::unique_ptr<TReportSection>>& SubSecoes() const { return subsecoes_; }

    // Clears the totals of group `nivel` and of the groups inside it (all
    // totals for -1); adds the current row to every total.
    void LimpaTotais(int nivel);
    void AcumulaTotais();

private:
    TReportBand& Nova(std::vector<std::unique_ptr<TReportBand>>& lista, TBandKind tipo, double altura);

    QFont fonteTexto_;
    std::vector<std::unique_ptr<TReportBand>> cabecalhos_, detalhes_, rodapes_;
    std::vector<std::unique_ptr<TReportGroup>> grupos_;
    std::vector<std::unique_ptr<TReportSection>> subsecoes_;
    std::vector<std::unique_ptr<TReportTotal>> totais_;
};
