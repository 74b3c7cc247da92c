/*
 * A password dialog titled "Senha Couvert" that checks the typed text against DM->vsenhacouvert,
 * which is rehashed when needed.
 */
#include "pos/comum/uSenhaCouvert.h"

#include "pos/core/udm.h"

TfSenhaCouvert::TfSenhaCouvert(QWidget* parent) : TfSenha("Senha Couvert", parent) {}

bool TfSenhaCouvert::Confere(const std::string& digitada) {
    return SenhaGuardadaConfere("SENHACOUVERT", digitada, DM->vsenhacouvert);
}
