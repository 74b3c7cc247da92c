#include "platform/report/ReportPainter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include "platform/Exception.h"

namespace {

QRectF Px(const QRectF& mm, double k) { return QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k); }

void PintaTexto(const TReportDocument& doc, size_t pagina, const TReportItem& item, QPainter& p, double k) {
    p.setFont(item.Fonte);
    p.setPen(item.Cor);
    int flags = item.Alinhamento | Qt::TextDontClip | (item.Quebra ? Qt::TextWordWrap : 0);
    p.drawText(Px(item.Rect, k), flags, QString::fromStdString(doc.TextoFinal(item, pagina)));
}

void PintaForma(const TReportItem& item, QPainter& p, double k) {
    if (item.Espessura > 0) p.setPen(QPen(item.Cor, item.Espessura * k));
    else p.setPen(Qt::NoPen);
    p.setBrush(item.Preenchimento.isValid() ? QBrush(item.Preenchimento) : QBrush(Qt::NoBrush));
    if (item.Tipo == TReportItem::TTipo::Linha) p.drawLine(Px(item.Rect, k).topLeft(), Px(item.Rect, k).bottomRight());
    else p.drawRect(Px(item.Rect, k));
}

void PintaImagem(const TReportItem& item, QPainter& p, double k) {
    QRectF caixa = Px(item.Rect, k);
    QSizeF tamanho = QSizeF(item.Imagem->size()).scaled(caixa.size(), Qt::KeepAspectRatio);
    QRectF alvo(QPointF(caixa.center().x() - tamanho.width() / 2, caixa.center().y() - tamanho.height() / 2), tamanho);
    p.setRenderHint(QPainter::SmoothPixmapTransform, item.Suave);
    p.drawImage(alvo, *item.Imagem);
}

} // namespace

void TReportPainter::AjustaPagina(const TReportDocument& doc, QPagedPaintDevice& dispositivo) {
    // The page size is given upright; a landscape page turns it.
    const bool paisagem = doc.Largura > doc.Altura;
    const QSizeF retrato = paisagem ? QSizeF(doc.Altura, doc.Largura) : QSizeF(doc.Largura, doc.Altura);
    dispositivo.setPageLayout(QPageLayout(QPageSize(retrato, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                          paisagem ? QPageLayout::Landscape : QPageLayout::Portrait,
                                          QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

void TReportPainter::Pinta(const TReportDocument& doc, QPagedPaintDevice& dispositivo) {
    QPainter p;
    if (!p.begin(&dispositivo)) throw Exception("Não foi possível iniciar a impressão do relatório");
    const double k = dispositivo.logicalDpiX() / 25.4;
    for (size_t i = 0; i < doc.Paginas.size(); ++i) {
        if (i > 0) dispositivo.newPage();
        PintaPagina(doc, i, p, k);
    }
    p.end();
}

void TReportPainter::PintaPagina(const TReportDocument& doc, size_t pagina, QPainter& p, double k) {
    for (const TReportItem& item : doc.Paginas[pagina].Itens) {
        switch (item.Tipo) {
        case TReportItem::TTipo::Texto: PintaTexto(doc, pagina, item, p, k); break;
        case TReportItem::TTipo::Linha:
        case TReportItem::TTipo::Retangulo: PintaForma(item, p, k); break;
        case TReportItem::TTipo::Imagem: PintaImagem(item, p, k); break;
        }
    }
}
