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
    const int largura = contentsRect().width() - 2 * margin() - indent();
    setText(fontMetrics().elidedText(completo_, Qt::ElideMiddle, std::max(largura, 0)));
}
