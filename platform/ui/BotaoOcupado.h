#pragma once
// The button that starts a piece of work stays disabled while the work runs,
// so a second click or key cannot start it again. Disabling the button that
// has the keyboard focus moves the focus on to the next control (on the
// payment form, to "Cancelar", where a Space would cancel the payment): when
// the work ends the button is enabled again and gets the focus back, unless
// the work put the focus elsewhere itself or closed the window.
#include <QPointer>

class QAbstractButton;
class QWidget;

class BotaoOcupado {
public:
    explicit BotaoOcupado(QAbstractButton* botao);
    ~BotaoOcupado();
    BotaoOcupado(const BotaoOcupado&) = delete;
    BotaoOcupado& operator=(const BotaoOcupado&) = delete;

private:
    QPointer<QAbstractButton> botao_;
    bool tinhaFoco_ = false;
    // Where disabling the button sent the focus.
    QPointer<QWidget> focoSeguinte_;
};
