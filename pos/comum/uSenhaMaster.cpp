#include "pos/comum/uSenhaMaster.h"

#include "pos/core/udm.h"

TfSenhaMaster::TfSenhaMaster(QWidget* parent) : TfSenha("Senha Master", parent) {}

bool TfSenhaMaster::Confere(const std::string& digitada) {
    TDbDataSet& q = DM->qConfig;
    q.Open();
    std::string guardada = q.IsEmpty() ? "" : q.FieldByName("SENHAMASTER").AsString();
    q.Close();
    return SenhaGuardadaConfere("SENHAMASTER", digitada, guardada);
}
