#pragma once
// What every form and dialog repeats: FormShow runs each time the program
// shows it and FormClose each time the program hides or closes it; showing
// and hiding by the window system (minimising, another desktop) runs neither.
#include <QHideEvent>
#include <QShowEvent>

template <class Base>
class TFormulario : public Base {
public:
    using Base::Base;

    virtual void FormShow() {}
    virtual void FormClose() {}

protected:
    void showEvent(QShowEvent* event) override {
        Base::showEvent(event);
        if (!event->spontaneous()) FormShow();
    }
    void hideEvent(QHideEvent* event) override {
        Base::hideEvent(event);
        if (!event->spontaneous()) FormClose();
    }
};
