/*
 * Runs a modal form while a 50 ms timer keeps rewriting a position file, so a script can follow
 * the form by polling that file. A native event filter installed for the length of the run counts
 * each CUT_BUFFER7 property change, and every write reports that count along with how many writes
 * have been made. The file is written beside its target and then renamed over it, so a reader
 * finds either the old file or the new one, never a partial one. After exec returns, one last
 * write adds "fim" and no positions, and then the filter is removed.
 */
#include "tests/e2e/PosicoesControles.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTabBar>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace {

// Counts the script's marks: a change of CUT_BUFFER7 on one of our windows.
// The X server queues it after every input sent before it, so once it is
// counted here the input before it has been read too.
class TContaMarcas : public QAbstractNativeEventFilter {
public:
    // Only xcb events are examined, and the filter only counts, so no event is ever taken from Qt.
    bool nativeEventFilter(const QByteArray& tipo, void* mensagem, qintptr*) override {
        if (tipo != "xcb_generic_event_t") return false;
        const auto* evento = static_cast<const xcb_generic_event_t*>(mensagem);
        // Masking with 0x7f clears the high bit that marks an event sent by another client, so a
        // property change made through SendEvent is counted as well.
        if ((evento->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<const xcb_property_notify_event_t*>(evento)->atom == XCB_ATOM_CUT_BUFFER7)
            ++marcas;
        return false;
    }
    long marcas = 0;
};

// Written beside and renamed, so the script never reads half a file.
void EscrevePosicoes(const QString& arquivo, long marcas, long escrita, bool fim) {
    QFile f(arquivo + ".novo");
    // If the temporary file cannot be opened, this tick writes nothing and the previous file stays
    // in place.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    QTextStream s(&f);
    s << "marca " << marcas << "\nescrita " << escrita << '\n';
    const QStyleHints* dicas = QGuiApplication::styleHints();
    s << "duplo " << dicas->mouseDoubleClickInterval() << ' ' << dicas->mouseDoubleClickDistance() << '\n';
    if (fim) s << "fim\n";
    for (QWidget* janela : QApplication::topLevelWidgets()) {
        // On the final write the file keeps only the counters, the double-click line and "fim",
        // with no windows or positions.
        if (fim || !janela->isVisible()) continue;
        if (janela->windowHandle() && janela->windowHandle()->isExposed())
            s << "exposta " << janela->winId() << '\n';
        for (QWidget* w : janela->findChildren<QWidget*>()) {
            if (w->objectName().isEmpty() || !w->isVisible()) continue;
            // Centres are in global screen coordinates, which the script can click directly.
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
    // The old file is removed first because QFile::rename does not replace a file that already
    // exists.
    QFile::remove(arquivo);
    QFile::rename(arquivo + ".novo", arquivo);
}

} // namespace

int ExecutaMostrandoPosicoes(QDialog& form, const QString& arquivo) {
    // The filter lives on this stack frame, so it must be removed before this function returns.
    TContaMarcas marcas;
    QCoreApplication::instance()->installNativeEventFilter(&marcas);
    long escrita = 0;
    QTimer relogio;
    QObject::connect(&relogio, &QTimer::timeout,
                     [&] { EscrevePosicoes(arquivo, marcas.marcas, ++escrita, false); });
    relogio.start(50);
    const int resultado = form.exec();
    relogio.stop();
    // Written once more after exec returns so that the "fim" line carries the final counts, with
    // escrita still numbering the writes in order.
    EscrevePosicoes(arquivo, marcas.marcas, ++escrita, true);
    QCoreApplication::instance()->removeNativeEventFilter(&marcas);
    return resultado;
}
