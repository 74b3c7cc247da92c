#pragma once
// A line (from the top left to the bottom right corner of its rectangle; a
// horizontal rule has height 0) or a rectangle, framed and/or filled.
#include <QColor>

#include "platform/report/ReportElement.h"

class TReportShape : public TReportElement {
public:
    enum class TForma { Linha, Retangulo };

    TReportShape(TForma forma, QRectF rect) : TReportElement(rect), Forma(forma) {}

    TForma Forma;
    double Espessura = 0.2;  // mm; 0 draws no frame
    QColor Cor = Qt::black;
    QColor Preenchimento;    // invalid: not filled

    void Gerar(QPointF origem, std::vector<TReportItem>& itens) const override;
};
