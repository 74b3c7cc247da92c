/*
 * Disables the button while the object lives; its destructor enables it and gives back the focus
 * if nothing moved it since.
 */
#include "platform/ui/BotaoOcupado.h"

#include <QAbstractButton>

BotaoOcupado::BotaoOcupado(QAbstractButton* botao) : botao_(botao) {
    tinhaFoco_ = botao->window()->focusWidget() == botao;
    botao->setEnabled(false);
    // Read after disabling, so it holds the widget the focus moved to.
    focoSeguinte_ = botao->window()->focusWidget();
}

BotaoOcupado::~BotaoOcupado() {
    if (!botao_) return;
    botao_->setEnabled(true);
    if (!tinhaFoco_ || !botao_->isVisible()) return;
    if (botao_->window()->focusWidget() == focoSeguinte_.data()) botao_->setFocus(Qt::OtherFocusReason);
}
