#include "pos/comum/uSenhaCouvert.h"

#include "pos/core/udm.h"

TfSenhaCouvert::TfSenhaCouvert(bool& vsenhaok, QWidget* parent) : TfSenha("Senha Couvert", vsenhaok, parent) {}

bool TfSenhaCouvert::Confere(const std::string& digitada) {
    return SenhaGuardadaConfere("SENHACOUVERT", digitada, DM->vsenhacouvert);
}
