#pragma once
// The couvert password ("Senha Couvert"), asked by the people-count dialog
// before the number of people of a tab is lowered (when the settings row asks
// for it). The typed text is checked against the settings row's couvert
// password (TDM.vsenhacouvert); the caller's vsenhaok is Confirmada().
#include "pos/comum/uSenha.h"

class TfSenhaCouvert : public TfSenha {
    Q_OBJECT
public:
    explicit TfSenhaCouvert(QWidget* parent = nullptr);

protected:
    bool Confere(const std::string& digitada) override;
};
