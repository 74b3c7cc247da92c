#pragma once
// Tax profiles: named sets of the fiscal data of an NFC-e item that the
// products form copies into a product ("Buscar Padrão"). The fiscal page is
// the products form's, bound to the profile, with its identification.
#include "backoffice/cadastros/uCadastroBase.h"

class TPaginaFiscal;

class Tfcad_fiscal : public TfCadastroBase {
    Q_OBJECT
public:
    Tfcad_fiscal(TDM& dm, QWidget* dono);

    QLineEdit* dbedtDESCRICAO;
    QLineEdit* dbedtCodigoNCM;  // the profile's NCM, read-only
    QComboBox* dblkcbbUNIDADE;
    TPaginaFiscal* paginaFiscal;

protected:
    QWidget* PrimeiroCampo(bool) override { return dbedtDESCRICAO; }
};
