#pragma once
// Keys typed as the window system hands them to Qt (queued for the event
// loop, as from the keyboard): a press and a release for each character of
// `digitado` (letters, digits, '\r' for Enter), on `janela`.
#include <QString>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <string_view>

inline void TeclasDoSistema(QWindow* janela, std::string_view digitado) {
    for (const char c : digitado) {
        const int tecla = c == '\r' ? int(Qt::Key_Return) : int(QChar::fromLatin1(c).toUpper().unicode());
        for (auto tipo : {QEvent::KeyPress, QEvent::KeyRelease})
            QWindowSystemInterface::handleKeyEvent(janela, tipo, tecla, Qt::NoModifier, QString(QChar::fromLatin1(c)));
    }
}
