#include "platform/ui/SegundoToque.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// The widget a press at `global` falls on in `janela` (null for a window
// that is not a widget's).
QWidget* AlvoEm(const QWindow* janela, const QPointF& global) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowHandle() != janela) continue;
        QWidget* filho = w->childAt(w->mapFromGlobal(global).toPoint());
        return filho ? filho : w;
    }
    return nullptr;
}

// Watches the presses as the windows receive them, before any widget sees
// them; the widgets' own events pass untouched.
class TSegundoToque : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (!objeto->isWindowType()) return false;
        switch (evento->type()) {
        case QEvent::MouseButtonPress:
            return Pressao(static_cast<const QWindow*>(objeto), *static_cast<QMouseEvent*>(evento));
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return descartando_;
        case QEvent::MouseButtonRelease:
            if (!descartando_) return false;
            descartando_ = static_cast<QMouseEvent*>(evento)->buttons() != Qt::NoButton;
            return true;
        default:
            return false;
        }
    }

private:
    // Whether `e` is the second press of a double click: the same button,
    // within the platform's interval and distance of the first (the larger
    // of a mouse's and a finger's).
    bool Segundo(const QMouseEvent& e) const {
        const QStyleHints* dicas = QGuiApplication::styleHints();
        const int distancia = std::max(dicas->mouseDoubleClickDistance(), dicas->touchDoubleTapDistance());
        const QPointF desvio = e.globalPosition() - onde_;
        return e.button() == botao_ && e.timestamp() >= quando_ &&
               e.timestamp() - quando_ <= static_cast<quint64>(dicas->mouseDoubleClickInterval()) &&
               std::max(std::abs(desvio.x()), std::abs(desvio.y())) <= distancia;
    }

    // Drops the second press that falls on another widget than the first;
    // any other press is remembered as a possible first.
    bool Pressao(const QWindow* janela, const QMouseEvent& e) {
        QWidget* alvo = AlvoEm(janela, e.globalPosition());
        if (Segundo(e) && alvo != alvo_) {
            botao_ = Qt::NoButton;
            descartando_ = true;
            return true;
        }
        alvo_ = alvo;
        onde_ = e.globalPosition();
        quando_ = e.timestamp();
        botao_ = e.button();
        return false;
    }

    QPointer<QWidget> alvo_;  // null again when that widget is destroyed
    QPointF onde_;
    quint64 quando_ = 0;
    Qt::MouseButton botao_ = Qt::NoButton;
    bool descartando_ = false;  // until the dropped press's buttons are released
};

} // namespace

void InstalaSegundoToque() {
    static QPointer<QObject> instalado;  // null again with a new application
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || instalado) return;
    instalado = new TSegundoToque(app);
    app->installEventFilter(instalado);
}
