#pragma once
// Finishing notes: the short texts a waiter adds to an item ("SEM CEBOLA").
#include "backoffice/cadastros/uCadastroBase.h"

class TfcadAcabamento : public TfCadastroBase {
    Q_OBJECT
public:
    TfcadAcabamento(TDM& dm, QWidget* dono);

    QLineEdit* dbedtCODIGO;
    QLineEdit* dbedtDESCRICAO;

protected:
    QWidget* PrimeiroCampo(bool) override { return dbedtDESCRICAO; }
};
