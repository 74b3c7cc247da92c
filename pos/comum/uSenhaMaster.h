#pragma once
// The supervisor password ("Senha Master"): asked before sensitive
// operations of the sales floor (cancelling a line of a tab, a payment form
// that asks for it, the cash-register consultation). The typed text is
// checked against configuracao.SENHAMASTER; the caller's vSenhaMaster is
// Confirmada(). With no supervisor password set nothing is confirmed: the
// dialog says the password must be set first.
#include "pos/comum/uSenha.h"

class TfSenhaMaster : public TfSenha {
    Q_OBJECT
public:
    explicit TfSenhaMaster(QWidget* parent = nullptr);

protected:
    bool Confere(const std::string& digitada) override;
};
