#include "pos/comum/uRotuloElidido.h"

#include <QResizeEvent>

void TRotuloElidido::DefineTexto(const QString& texto) {
    completo_ = texto;
    setToolTip(texto);
    Elide();
}

// Any width: the text gives way, not the window.
QSize TRotuloElidido::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void TRotuloElidido::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Elide();
}

void TRotuloElidido::Elide() {
    // QLabel's own indent: a negative one means half an "x" in a framed label.
    const int recuo = indent() >= 0 ? indent() : frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    const int largura = contentsRect().width() - 2 * margin() - recuo;
    setText(fontMetrics().elidedText(completo_, Qt::ElideMiddle, std::max(largura, 0)));
}
