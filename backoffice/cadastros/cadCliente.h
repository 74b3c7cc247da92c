#pragma once
// Clients: consumption-sheet customers and loyalty customers with their
// credit, points and visits. A new client's code comes from the database's
// generator (unique across the types too); the CPF/CNPJ is stored as digits
// only, its edit taking the mask of the person type on every entry and every
// click of the person type. A number whose check digits fail is not saved.
#include "backoffice/cadastros/uCadastroBase.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QTabWidget;
class TDbImagem;

class TfcadCliente : public TfCadastroBase {
    Q_OBJECT
public:
    TfcadCliente(TDM& dm, QWidget* dono);

    void dbedtCPFCNPJ1Enter();
    void dbrgrpPESSOAClick();
    // The button "Localizar" of the page "Consulta" (Enter in the search box too).
    void btnLocalizarClick();

    QTabWidget* pgDados;  // "Dados Cadastrais", "Conta Corrente", "Histórico"
    QGroupBox* dbrgrpTIPO;
    QButtonGroup* dbrgrpTIPOBotoes;    // id 0 "Ficha Consumo" (1), 1 "Fidelidade" (2)
    QGroupBox* dbrgrpPESSOA;
    QButtonGroup* dbrgrpPESSOABotoes;  // id 0 "Física", 1 "Jurídica"
    QLineEdit* dbedtCODIGO;
    QLineEdit* dbedtSOCIO;
    QLineEdit* dbedtCADASTRO;
    QLineEdit* dbedtNOME;
    QLineEdit* dbedtCPFCNPJ1;
    QLineEdit* dbedtRG;
    QLineEdit* dbedtENDERECO;
    QLineEdit* dbedtBAIRRO2;
    QLineEdit* dbedtCIDADE;
    QLineEdit* dbedtUF;
    QLineEdit* dbedtCEP;
    QLineEdit* dbedtTELEFONES;
    QLineEdit* dbedtPERIMETRO;
    QLineEdit* dbedtREFERENCIAS;
    QComboBox* dblkcbbCONVENIO;
    QLineEdit* dbedtSALARIO;
    QLineEdit* dbedtLIMITE;
    QLineEdit* dbedtDESCONTO;
    QLineEdit* dbedtSENHA;
    QCheckBox* dbchkBLOQUEIO;
    QCheckBox* dbchkATIVARPROMOCAO;
    QLineEdit* dbedtSALDO;
    QLineEdit* dbedtCONSUMO;
    QLineEdit* dbedtULTVISITA;
    QLineEdit* dbedtVISITAS;
    QLineEdit* dbedtPONTOS;
    QLineEdit* dbedtDATARESGATE;
    TDbImagem* dbimgFOTO;
    QPushButton* btnLocalizar;

protected:
    QWidget* PrimeiroCampo(bool incluindo) override { return incluindo ? dbedtNOME : nullptr; }
    // Only a record with a code above 0.
    bool PodeExcluir() override;
    std::string PerguntaExclusao() override { return "Confirma a exclusão do cliente?"; }
    void AntesDeGravar() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QWidget* MontaDadosCadastrais();
    QWidget* MontaFidelidade(QWidget* pai);
    // The mask of the CPF/CNPJ edit for that person type.
    void AplicaMascara(const std::string& pessoa);
};
