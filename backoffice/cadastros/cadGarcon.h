#pragma once
// Waiters: who takes orders on the sales floor and in the waiters' app; the
// code and the password are the app's login. The password is kept as a hash
// (the data module's rule): the form never shows it, and an edit left empty
// keeps the one stored.
#include "backoffice/cadastros/uCadastroBase.h"

class TDbImagem;

class TfcadGarcon : public TfCadastroBase {
    Q_OBJECT
public:
    TfcadGarcon(TDM& dm, QWidget* dono);

    QLineEdit* dbedtCODIGO;
    QLineEdit* dbedtNOME;
    QLineEdit* dbedtTELEFONES;
    QLineEdit* dbedtDATACAD;
    QLineEdit* dbedtCOMISSAO;
    QLineEdit* dbedtSENHA;
    TDbImagem* dbimgFOTO;

protected:
    QWidget* PrimeiroCampo(bool) override { return dbedtNOME; }
};
