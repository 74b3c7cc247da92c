#pragma once
// The purchase suggestion ("Sugestão de Compras"): the products whose stock
// is below a threshold, with what to buy up to a target and its cost
// (QTDCOMPRA, AGASTAR), by one of four rules. The statement of each rule is
// a constant; nothing typed reaches it. The list is empty until the first
// "Localizar"; "Imprimir" prints it with the rule's name.
#include <QDialog>

#include <functional>
#include <string>

#include "pos/core/uFormulario.h"

class QButtonGroup;
class QLabel;
class QPushButton;
class TDM;
class TGradeDados;
class TReport;
class Tdmrel;

class TfconsCompras : public TFormulario<QDialog> {
    Q_OBJECT
public:
    TfconsCompras(TDM& dm, Tdmrel& rel, QWidget* parent = nullptr);
    ~TfconsCompras() override;

    // The rules, in the order of the radio group.
    static const char* const Opcoes[4];
    // The statement of a rule (0..3).
    static std::string SqlOpcao(int opcao);

    std::function<void(TReport&)> Visualiza;

    QButtonGroup* rgOpcao;
    QPushButton* btnLocalizar;
    QPushButton* btnImprimir;
    TGradeDados* grid;
    QLabel* pnlTotal;

    void FormClose() override;
    void btnLocalizarClick();
    void btnImprimirClick();

private:
    TDM& dm_;
    Tdmrel& rel_;
    int opcaoPesquisada_ = 0;  // the rule the list was searched with, which the print says
};
