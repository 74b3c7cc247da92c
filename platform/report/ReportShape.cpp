/*
 * Turns the shape into one line or rectangle item, its rectangle shifted by `origem`, and appends
 * it to `itens`.
 */
#include "platform/report/ReportShape.h"

void TReportShape::Gerar(QPointF origem, std::vector<TReportItem>& itens) const {
    TReportItem item;
    item.Tipo = Forma == TForma::Linha ? TReportItem::TTipo::Linha : TReportItem::TTipo::Retangulo;
    item.Rect = Rect.translated(origem);
    item.Espessura = Espessura;
    item.Cor = Cor;
    item.Preenchimento = Preenchimento;
    itens.push_back(std::move(item));
}
