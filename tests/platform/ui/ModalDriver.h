#pragma once
// Acts on the next modal dialog once it is on screen, from inside its own
// event loop, so a test can answer a dialog that exec() is waiting on.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

template <class Dialog>
void WhenModalShown(std::function<void(Dialog*)> act) {
    auto* timer = new QTimer(qApp);  // owned by the application, deletes itself below
    timer->setObjectName("WhenModalShown");  // or is dropped when its test ends
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start(1);
}
