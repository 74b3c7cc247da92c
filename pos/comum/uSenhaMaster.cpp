#include "pos/comum/uSenhaMaster.h"

#include "platform/Exception.h"
#include "pos/core/udm.h"

TfSenhaMaster::TfSenhaMaster(QWidget* parent) : TfSenha("Senha Master", parent) {}

bool TfSenhaMaster::Confere(const std::string& digitada) {
    TDbDataSet& q = DM->qConfig;
    q.Open();
    std::string guardada = q.IsEmpty() ? "" : q.FieldByName("SENHAMASTER").AsString();
    q.Close();
    // Without a supervisor password set, no supervised action passes: an
    // empty entry must never open what the password guards.
    if (guardada.empty())
        throw Exception("Senha master não definida! Defina a senha do supervisor nas configurações para usar esta "
                        "operação.");
    return SenhaGuardadaConfere("SENHAMASTER", digitada, guardada);
}
