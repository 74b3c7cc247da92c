#pragma once
// The product movement card ("Ficha do Produto"): a product's entries, sales
// and losses over a period (a week back to today when shown), with the
// product and the period's balances beside the grid: the balance before the
// period, the entries and the outputs listed, and the balance they give.
// Loss rows are drawn in red. The code and the dates reach the procedure as
// bound parameters.
#include <QDialog>

#include "platform/DateTime.h"
#include "pos/core/uFormulario.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class TDM;
class TGradeDados;

class TfFiltraFichaProd : public TFormulario<QDialog> {
    Q_OBJECT
public:
    explicit TfFiltraFichaProd(TDM& dm, QWidget* parent = nullptr);
    ~TfFiltraFichaProd() override;

    QLineEdit* edtCodigo;
    QDateEdit* edataini;
    QDateEdit* edatafim;
    QPushButton* btnFiltrar;
    QPushButton* btnLocalizarProduto;
    QPushButton* btnImprimir;
    TGradeDados* grid;
    QLabel* pnlTotal;
    QLabel* lblCodProd;
    QLabel* lblProduto;
    QLabel* lblSaldoAnterior;
    QLabel* lblEntradas;
    QLabel* lblSaidas;
    QLabel* lblSaldoFinal;

    void FormShow() override;
    void FormClose() override;
    void btnFiltrarClick();

private:
    // The product and the period's balances, added up from the rows listed.
    void MostraTotais();

    TDM& dm_;
};
