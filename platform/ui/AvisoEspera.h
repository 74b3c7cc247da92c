#pragma once
// A notice on screen while the program waits for something that may take
// long (another terminal's save holding a record): a small window of its
// own over the active one, without buttons, its text changed by each
// Mostra, gone with the object.
#include <memory>
#include <string>

class QDialog;
class QLabel;
class QWidget;

class TAvisoEspera {
public:
    explicit TAvisoEspera(QWidget* pai = nullptr);
    ~TAvisoEspera();
    TAvisoEspera(const TAvisoEspera&) = delete;
    TAvisoEspera& operator=(const TAvisoEspera&) = delete;

    // Shows `texto` (the window is made at the first call) and paints it;
    // nothing off the screen's thread or without a QApplication.
    void Mostra(const std::string& texto);

private:
    QWidget* pai_;
    std::unique_ptr<QDialog> janela_;
    QLabel* texto_ = nullptr;
};
