#include "tests/e2e/PosicoesControles.h"

#include <xcb/xproto.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTabBar>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace {

// Written beside and renamed, so the script never reads half a file.
void EscrevePosicoes(const QString& arquivo, int marcas) {
    QFile f(arquivo + ".novo");
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    QTextStream s(&f);
    s << "@marca " << marcas << '\n';
    for (QWidget* janela : QApplication::topLevelWidgets()) {
        if (!janela->isVisible()) continue;
        for (QWidget* w : janela->findChildren<QWidget*>()) {
            if (w->objectName().isEmpty() || !w->isVisible()) continue;
            const QPoint centro = w->mapToGlobal(w->rect().center());
            s << w->objectName() << ' ' << centro.x() << ' ' << centro.y() << '\n';
        }
        // The page tabs, as "aba0", "aba1", ...
        for (QTabWidget* paginas : janela->findChildren<QTabWidget*>()) {
            if (!paginas->isVisible()) continue;
            QTabBar* barra = paginas->tabBar();
            for (int i = 0; i < barra->count(); ++i) {
                const QPoint centro = barra->mapToGlobal(barra->tabRect(i).center());
                s << "aba" << i << ' ' << centro.x() << ' ' << centro.y() << '\n';
            }
        }
    }
    s.flush();
    f.close();
    QFile::remove(arquivo);
    QFile::rename(arquivo + ".novo", arquivo);
}

// Runs `depois` once the event loop has gone round `voltas` more times,
// unless `contexto` is gone by then.
void DepoisDeVoltas(QObject* contexto, int voltas, std::function<void()> depois) {
    if (voltas == 0) {
        depois();
        return;
    }
    QTimer::singleShot(0, contexto, [contexto, voltas, depois = std::move(depois)]() mutable {
        DepoisDeVoltas(contexto, voltas - 1, std::move(depois));
    });
}

// The script's marks: the icon name of a window of the runner changed. They
// come from the X server in order with the input events sent before them,
// so when one is seen those events have been read; the window system
// delivers them in the next round of the event loop and what they changed
// is painted in the round after, so the mark is answered three rounds on.
class TMarcas : public QAbstractNativeEventFilter {
public:
    explicit TMarcas(std::function<void(int)> responde) : responde_(std::move(responde)) {}

    bool nativeEventFilter(const QByteArray& tipo, void* mensagem, qintptr*) override {
        if (tipo != "xcb_generic_event_t") return false;
        const auto* evento = static_cast<const xcb_generic_event_t*>(mensagem);
        if ((evento->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        if (static_cast<const xcb_property_notify_event_t*>(mensagem)->atom != XCB_ATOM_WM_ICON_NAME) return false;
        const int marca = ++vistas_;
        DepoisDeVoltas(&vida_, 3, [this, marca] { responde_(marca); });
        return false;
    }

private:
    std::function<void(int)> responde_;
    int vistas_ = 0;
    QObject vida_;  // the answers still to come go with the filter
};

} // namespace

int ExecutaMostrandoPosicoes(QDialog& form, const QString& arquivo) {
    int respondidas = 0;
    TMarcas marcas([&](int marca) {
        respondidas = std::max(respondidas, marca);
        EscrevePosicoes(arquivo, respondidas);
    });
    QCoreApplication::instance()->installNativeEventFilter(&marcas);
    QTimer relogio;
    QObject::connect(&relogio, &QTimer::timeout, [&] { EscrevePosicoes(arquivo, respondidas); });
    relogio.start(150);
    const int resultado = form.exec();
    relogio.stop();
    QCoreApplication::instance()->removeNativeEventFilter(&marcas);
    return resultado;
}
