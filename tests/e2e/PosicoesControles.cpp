#include "tests/e2e/PosicoesControles.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTabBar>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

namespace {

// Written beside and renamed, so the script never reads half a file.
void EscrevePosicoes(const QString& arquivo) {
    QFile f(arquivo + ".novo");
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    QTextStream s(&f);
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

} // namespace

int ExecutaMostrandoPosicoes(QDialog& form, const QString& arquivo) {
    QTimer relogio;
    QObject::connect(&relogio, &QTimer::timeout, [&arquivo] { EscrevePosicoes(arquivo); });
    relogio.start(150);
    const int resultado = form.exec();
    relogio.stop();
    return resultado;
}
