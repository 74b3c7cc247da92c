#pragma once
// Product groups, by which the sales screens arrange the products, and the
// complements of each group: priced extras added to an item of that group.
// A group that products use cannot be deleted. The complements of the group
// under the cursor are kept on the same page by a small editor; its buttons
// work only while the group is neither edited nor inserted, and while a
// complement is edited the group cannot be changed or left.
#include "backoffice/cadastros/uCadastroBase.h"
#include "backoffice/cadastros/uGruposComplementos.h"

class QCheckBox;
class QGroupBox;
class TDbImagem;

class TfcadGrupos : public TfCadastroBase {
    Q_OBJECT
public:
    TfcadGrupos(TDM& dm, QWidget* dono);
    ~TfcadGrupos() override;

    void btIncluirCompClick();
    void btAlterarCompClick();
    void btExcluirCompClick();
    void btGravaCompClick();
    void btCancelaCompClick();
    // Every change of the groups' state: the complement buttons follow it.
    void controleStateChange();

    QLineEdit* dbedtCODIGO;
    QLineEdit* dbedtNOME;
    TDbImagem* dbimgFOTO;
    QGroupBox* pnlComplementos;
    QPushButton* btIncluirComp;
    QPushButton* btAlterarComp;
    QPushButton* btExcluirComp;
    TGradeDados* DBGrid1;
    QWidget* pcadComplemento;
    QLineEdit* edtDescricaoComp;
    QLineEdit* edtValorComp;
    QCheckBox* chkAtivoComp;
    QPushButton* btGravaComp;
    QPushButton* btCancelaComp;

protected:
    QWidget* PrimeiroCampo(bool) override { return dbedtNOME; }
    bool PodeExcluir() override { return regras_.PodeExcluirGrupo(); }
    void AoMostrar() override;
    void AoFechar() override;

private:
    QWidget* MontaComplementos();
    // Shows or hides the complement's editing panel; while it shows, the
    // group's buttons and the complement buttons rest.
    void EditandoComplemento(bool editando);

    TGruposComplementos regras_;
    TDbBinding* complemento_;
    int vigiaGrupos_;
    int vigiaComplementos_;
};
