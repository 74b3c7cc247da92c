// The real-display scripts' screenshots, taken by one process for the whole
// scenario instead of a program started for each:
//
//   fotografo
//
// Each line read on standard input names a PNG file: once the screen of the
// display ($DISPLAY) has settled (two looks 50 ms apart alike; taken as it
// is after 5 s), it is written there, then "ok" (or "erro") is written back
// once the file is complete. The line "quieta" only waits for the screen to
// settle ("ok", or "mexendo" after 10 s). Ends at the end of its input.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QThread>

#include <iostream>
#include <string>
#include <utility>

namespace {

QImage Tela(QScreen* tela) { return tela ? tela->grabWindow(0).toImage() : QImage(); }

// The screen once two looks 50 ms apart are alike, or the last look after
// `limite` ms (`quieta` false).
QImage Quieta(QScreen* tela, int limite, bool& quieta) {
    QImage antes = Tela(tela);
    for (int i = 0; i < limite / 50; ++i) {
        QThread::msleep(50);
        QImage agora = Tela(tela);
        quieta = !agora.isNull() && agora == antes;
        if (quieta) return agora;
        antes = std::move(agora);
    }
    quieta = false;
    return antes;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QScreen* tela = QGuiApplication::primaryScreen();
    std::string linha;
    bool quieta = false;
    while (std::getline(std::cin, linha)) {
        if (linha == "quieta") {
            Quieta(tela, 10000, quieta);
            std::cout << (quieta ? "ok" : "mexendo") << std::endl;
            continue;
        }
        const QImage foto = Quieta(tela, 5000, quieta);
        const bool ok = !foto.isNull() && foto.save(QString::fromStdString(linha), "PNG");
        std::cout << (ok ? "ok" : "erro") << std::endl;
    }
    return 0;
}
