#include "platform/ui/InputLock.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

int depth = 0;
long swallowedPresses = 0;
// The modal dialog on screen when the outermost lock was taken (if any):
// dialogs opened after it belong to the locked work.
QPointer<QWidget> modalAtLock;

// The top-level widget an event is for. On a real display input and close
// requests reach the native window (a QWindow) before its widgets.
QWidget* TopLevelOf(QObject* watched) {
    if (auto* widget = qobject_cast<QWidget*>(watched)) return widget->window();
    if (auto* window = qobject_cast<QWindow*>(watched)) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == window) return top;
    }
    return nullptr;
}

// Input for a modal dialog opened while locked.
bool ForDialogOfTheWork(QWidget* top) {
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != modalAtLock && top == modal;
}

// Installed on the application, it sees every event before its receiver.
class InputFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (depth == 0) return false;
        QWidget* top = TopLevelOf(watched);
        if (ForDialogOfTheWork(top)) return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            ++swallowedPresses;
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
            return true;
        case QEvent::Close:
            // A dialog's own accept, reject or close arrives as a spontaneous
            // close too, so dialogs always close; only the other windows
            // (the main window) refuse the window manager while locked.
            if (!event->spontaneous() || qobject_cast<QDialog*>(top)) break;
            event->ignore();
            return true;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }
};

QPointer<InputFilter> filter;  // a child of the application, so it goes with it

} // namespace

void InputLock::Lock() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (!filter) {
        filter = new InputFilter(app);  // owned by its parent, the application
        app->installEventFilter(filter);
    }
    if (depth++ == 0) modalAtLock = QApplication::activeModalWidget();
}

void InputLock::Unlock() {
    if (depth > 0) --depth;
}

bool InputLock::IsLocked() {
    return depth > 0;
}

long InputLock::SwallowedPresses() {
    return swallowedPresses;
}
