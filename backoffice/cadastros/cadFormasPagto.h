#pragma once
// Payment forms: what the payment screen offers, with its limits, the
// supervisor password, whether an NFC-e is required and the payment code
// written into the NFC-e. Save and delete are committed at once, as in every
// registration (a later rollback elsewhere must not undo them). The history
// of the registers never changes under a form: the cash form and a form that
// payments use are never deleted, and a form that payments use keeps its type.
#include "backoffice/cadastros/uCadastroBase.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;
class TDbImagem;

class TfcadFormasPagto : public TfCadastroBase {
    Q_OBJECT
public:
    TfcadFormasPagto(TDM& dm, QWidget* dono);

    QLineEdit* dbedtCODIGO;
    QLineEdit* dbedtDESCRICAO;
    QButtonGroup* dbrgrpTIPO;
    QRadioButton* rbCredito;
    QRadioButton* rbDebito;
    QSpinBox* dbspnVEZES;
    QLineEdit* dbedtDESCONTO;
    QCheckBox* dbchkSENHA;
    QCheckBox* dbchkNFCE;
    QComboBox* dblkcbbFPAG_NFCE;
    TDbImagem* dbimgFOTO;

protected:
    QWidget* PrimeiroCampo(bool) override { return dbedtDESCRICAO; }
    std::string PerguntaExclusao() override { return "Confirma a da Forma de Pagamento?"; }
    bool PodeExcluir() override;
    void AntesDeGravar() override;

private:
    // Payments, supplies or withdrawals were booked with the form.
    bool Usada(int codigo);
    // The type the form has as stored.
    int TipoGravado(int codigo);
};
