/*
 * Draws prepared pages onto a paged device in device pixels, k pixels per millimetre being the
 * logical dpi / 25.4. Pinta opens the painter and draws each page's items in their stored order,
 * calling newPage between pages. AjustaPagina is meant to run first so the device page matches the
 * document. Italic texts go through PintaInclinado; other texts, shapes and images each have their
 * own helper.
 */
#include "platform/report/ReportPainter.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

#include "platform/Exception.h"

namespace {

// At 720 dpi k is about 28.35, so a 10 mm wide rect becomes about 283.5 px.
QRectF Px(const QRectF& mm, double k) { return QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k); }

// The slant of an italic drawn from its upright face (about 11 degrees, as
// the sans-serif italics lean).
constexpr double Inclinacao = 0.2;

// An italic text is drawn in its upright face, each line slanted about its
// own baseline: the sans-serif italics are their upright letters slanted, and
// a PDF then carries one face fewer (each face embedded costs more than the
// rest of a small document). The lines are laid out as drawText lays them.
void PintaInclinado(QPainter& p, const QRectF& caixa, int flags, QString texto) {
    QFont reta = p.font();
    reta.setItalic(false);
    // QTextLayout needs LineSeparator to break a line where drawText breaks at '\n'.
    texto.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(texto, reta, p.device());
    // Only the horizontal alignment goes to the layout; the vertical one is applied below from the
    // block's total height.
    QTextOption opcao(Qt::Alignment(flags & Qt::AlignHorizontal_Mask));
    opcao.setWrapMode(flags & Qt::TextWordWrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(opcao);
    const double entrelinha = QFontMetricsF(reta, p.device()).leading();
    double altura = -entrelinha;
    layout.beginLayout();
    for (QTextLine linha = layout.createLine(); linha.isValid(); linha = layout.createLine()) {
        linha.setLineWidth(caixa.width());
        altura = std::ceil(altura + entrelinha);  // on whole pixels
        linha.setPosition(QPointF(0, altura));
        altura += linha.height();
    }
    layout.endLayout();
    double topo = caixa.top();
    // AlignBottom ends the block at the box's bottom and AlignVCenter centres it; otherwise it
    // starts at the top.
    if (flags & Qt::AlignBottom) topo = caixa.bottom() - altura;
    else if (flags & Qt::AlignVCenter) topo = caixa.center().y() - altura / 2;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine linha = layout.lineAt(i);
        const double base = linha.y() + linha.ascent();
        p.save();
        // The origin is moved to this line's baseline so the shear keeps the baseline fixed.
        // Points above it, with negative y, move right by 0.2 times their height. Drawing at -base
        // lands the line's baseline on that origin.
        p.translate(caixa.left(), topo + base);
        p.setTransform(QTransform().shear(-Inclinacao, 0), true);
        linha.draw(&p, QPointF(0, -base));
        p.restore();
    }
}

void PintaTexto(const TReportDocument& doc, size_t pagina, const TReportItem& item, QPainter& p, double k) {
    p.setFont(item.Fonte);
    p.setPen(item.Cor);
    // TextDontClip lets text run past its rect rather than be cut.
    int flags = item.Alinhamento | Qt::TextDontClip | (item.Quebra ? Qt::TextWordWrap : 0);
    // TextoFinal gets the page index, so the same item can read differently per page.
    const QString texto = QString::fromStdString(doc.TextoFinal(item, pagina));
    if (item.Fonte.italic()) PintaInclinado(p, Px(item.Rect, k), flags, texto);
    else p.drawText(Px(item.Rect, k), flags, texto);
}

void PintaForma(const TReportItem& item, QPainter& p, double k) {
    // The pen width is converted from mm to pixels; a width of 0 draws no outline.
    if (item.Espessura > 0) p.setPen(QPen(item.Cor, item.Espessura * k));
    else p.setPen(Qt::NoPen);
    p.setBrush(item.Preenchimento.isValid() ? QBrush(item.Preenchimento) : QBrush(Qt::NoBrush));
    if (item.Tipo == TReportItem::TTipo::Linha) p.drawLine(Px(item.Rect, k).topLeft(), Px(item.Rect, k).bottomRight());
    else p.drawRect(Px(item.Rect, k));
}

void PintaImagem(const TReportItem& item, QPainter& p, double k) {
    QRectF caixa = Px(item.Rect, k);
    // A 100x50 image in a 200x200 box scales to 200x100 and is centred 50 px down.
    QSizeF tamanho = QSizeF(item.Imagem->size()).scaled(caixa.size(), Qt::KeepAspectRatio);
    QRectF alvo(QPointF(caixa.center().x() - tamanho.width() / 2, caixa.center().y() - tamanho.height() / 2), tamanho);
    // Painter state persists across items, so the smoothing hint is set again for each image.
    p.setRenderHint(QPainter::SmoothPixmapTransform, item.Suave);
    p.drawImage(alvo, *item.Imagem);
}

} // namespace

void TReportPainter::AjustaPagina(const TReportDocument& doc, QPagedPaintDevice& dispositivo) {
    // The page size is given upright; a landscape page turns it.
    const bool paisagem = doc.Largura > doc.Altura;
    const QSizeF retrato = paisagem ? QSizeF(doc.Altura, doc.Largura) : QSizeF(doc.Largura, doc.Altura);
    // ExactMatch keeps the custom size rather than a nearby standard one; the margins are zero
    // because item positions already include them.
    dispositivo.setPageLayout(QPageLayout(QPageSize(retrato, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                          paisagem ? QPageLayout::Landscape : QPageLayout::Portrait,
                                          QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

void TReportPainter::Pinta(const TReportDocument& doc, QPagedPaintDevice& dispositivo) {
    QPainter p;
    if (!p.begin(&dispositivo)) throw Exception("Não foi possível iniciar a impressão do relatório");
    const double k = dispositivo.logicalDpiX() / 25.4;
    for (size_t i = 0; i < doc.Paginas.size(); ++i) {
        // begin already provides the first page, so newPage comes only before the later ones.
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
