/*
 * Emits one image item for the picture, moved to the band's origin; nothing when the picture is
 * missing or null.
 */
#include "platform/report/ReportImage.h"

void TReportImage::Gerar(QPointF origem, std::vector<TReportItem>& itens) const {
    if (!Imagem || Imagem->isNull()) return;
    TReportItem item;
    item.Tipo = TReportItem::TTipo::Imagem;
    item.Rect = Rect.translated(origem);
    item.Imagem = Imagem;
    item.Suave = Suave;
    itens.push_back(std::move(item));
}
