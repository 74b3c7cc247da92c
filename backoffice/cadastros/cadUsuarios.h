#pragma once
// Users of the system: the login, the password and the rights the
// management menu checks. The password is never shown: its edit starts
// empty, a password typed there replaces the stored one (the data module
// keeps only its hash) and an edit left empty keeps it. The master box ticks
// or clears every right at once; the rights ticked one by one are stored as
// ticked, and a master user is saved with every right. The user logged in on
// this terminal and the last master user are never deleted, the last master
// never saved without the master box, and the user logged in never saved
// without the right to this form: nobody could give the rights back.
#include <vector>

#include "backoffice/cadastros/uCadastroBase.h"

class QCheckBox;

class TfcadUsuarios : public TfCadastroBase {
    Q_OBJECT
public:
    TfcadUsuarios(TDM& dm, QWidget* dono);

    // The master box clicked: while the user is edited or inserted, every
    // right takes its state; otherwise nothing changes.
    void dbchkBLOQUEIOClick();

    QLineEdit* dbedtCODIGO;
    QLineEdit* edtLOGIN;
    QLineEdit* edtSENHA;
    QCheckBox* dbchkBLOQUEIO;               // MASTER
    std::vector<QCheckBox*> dbchkDireitos;  // in the order of DireitosUsuario()

protected:
    QWidget* PrimeiroCampo(bool) override { return edtLOGIN; }
    bool PodeExcluir() override;
    void AntesDeGravar() override;

private:
    bool UsuarioConectado(int codigo) const;
    // No other user is master.
    bool UltimoMaster(int codigo);
    // The user is master as stored.
    bool MasterGravado(int codigo);
};
