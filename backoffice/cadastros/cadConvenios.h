#pragma once
// Agreements: companies with which clients have a consumption agreement
// (chosen in the client's record).
#include "backoffice/cadastros/uCadastroBase.h"

class TfcadConvenios : public TfCadastroBase {
    Q_OBJECT
public:
    TfcadConvenios(TDM& dm, QWidget* dono);

    QLineEdit* dbedtCODIGO;
    QLineEdit* edata_cadastro;
    QLineEdit* dbedtNOME;
    QLineEdit* dbedtDIAPAGTO;
    QLineEdit* dbedtCNPJ;
    QLineEdit* dbedtENDERECO;
    QLineEdit* dbedtBAIRRO;
    QLineEdit* dbedtCIDADE;
    QLineEdit* dbedtUF;
    QLineEdit* dbedtCEP;
    QLineEdit* dbedtTELEFONES;
    QLineEdit* dbedtCONTATO;
    QLineEdit* dbedtCARGO;
    QLineEdit* dbedtTELCONTATO;

protected:
    QWidget* PrimeiroCampo(bool) override { return edata_cadastro; }
};
