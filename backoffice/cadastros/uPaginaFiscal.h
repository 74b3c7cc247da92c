#pragma once
// The fiscal data of an NFC-e item, shared by the products form (its tab
// ".:: Dados Fiscais ::.") and the tax-profile form: NCM, CEST and CFOP with
// their lookups, the approximate tax rates of the transparency law, the
// goods origin and the situation codes with their rates. The controls are
// bound to the form's record through the form's TDbBinding; a lookup's pick
// is written into that record, which must be in editing or inserting.
#include <QDialog>
#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class TDM;
class TDbBinding;

class TPaginaFiscal : public QWidget {
    Q_OBJECT
public:
    TPaginaFiscal(TDM& dm, TDbBinding& ligacoes, QWidget* pai);

    QLineEdit* dbedtNCM;
    QPushButton* btNCM;
    QLineEdit* dbedtCEST;
    QPushButton* btCEST;
    QLineEdit* dbedtCFOP;
    QPushButton* btcfop;
    QLineEdit* dbedtIPFEDERAL;
    QLineEdit* dbedtIPESTADUAL;
    QLineEdit* dbedtIPMUNICIPAL;
    QLineEdit* dbedtIPFONTE;
    QComboBox* dblkcbbPROD_ORIG;
    QComboBox* dblkcbbCSTICMS;
    QLineEdit* dbedtICMS;
    QLineEdit* dbedtRDBC;
    QComboBox* dblkcbbCSOSN;
    QComboBox* dblkcbbCSTPIS;
    QLineEdit* dbedtPIS;
    QComboBox* dblkcbbCSTCOFINS;
    QLineEdit* dbedtCOFINS;
    QComboBox* dblkcbbCSTIPI;
    QLineEdit* dbedtIPI;

    // The lookups: NCM and CFOP with no preset text (an NCM in the CFOP
    // lookup's description box would find nothing), CEST preset with the
    // NCM edit's text.
    void btNCMClick();
    void btCESTClick();
    void btcfopClick();

    // Shows a lookup modally (tests answer it in place).
    std::function<void(QDialog&)> ExibeModal;

    // Enables or disables the three lookup buttons.
    void HabilitaPesquisas(bool habilita);

private:
    template <class TPesquisa>
    void Escolhe(TPesquisa& pesquisa);

    TDbBinding& ligacoes_;
};
