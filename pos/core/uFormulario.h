#pragma once
// What every form and dialog repeats: FormShow runs each time the program
// shows it and FormClose each time the program hides or closes it; showing
// and hiding by the window system (minimising, another desktop) runs neither.
// Shown, a form is under the rule of a double click's second press.
#include <QHideEvent>
#include <QShowEvent>

#include "platform/ui/SegundoToque.h"

template <class Base>
class TFormulario : public Base {
public:
    using Base::Base;

    virtual void FormShow() {}
    virtual void FormClose() {}

protected:
    void showEvent(QShowEvent* event) override {
        InstalaSegundoToque();
        Base::showEvent(event);
        if (!event->spontaneous()) FormShow();
    }
    void hideEvent(QHideEvent* event) override {
        Base::hideEvent(event);
        if (!event->spontaneous()) FormClose();
    }
};
