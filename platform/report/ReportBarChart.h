#pragma once
// A horizontal bar chart: one bar per (label, value) pair, the label at the
// left, the bar proportional to the largest value, the value at the right.
// The pairs are read at each print.
#include <QColor>
#include <QFont>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Currency.h"
#include "platform/report/ReportElement.h"

class TReportBarChart : public TReportElement {
public:
    using TDados = std::vector<std::pair<std::string, Currency>>;

    TReportBarChart(QRectF rect, QFont fonte) : TReportElement(rect), Fonte(std::move(fonte)) {}

    std::function<TDados()> Dados;
    QFont Fonte;
    QColor CorBarra = QColor(70, 110, 170);

    void Gerar(QPointF origem, std::vector<TReportItem>& itens) const override;

protected:
    void AntesDeImprimir() override { atuais_ = Dados ? Dados() : TDados(); }

private:
    TDados atuais_;
};
