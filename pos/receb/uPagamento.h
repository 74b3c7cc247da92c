#pragma once
// The amount dialog of a payment form: the cashier types an amount, in
// money ("Confirmar $") or as a percentage of the tab's total ("Confirmar
// %"), and it becomes (or grows) the form's row of the payment form. A
// discount form stays within its limit; more than what is left to pay is
// taken only in cash (form 1), the surplus being the change.
#include <QDialog>

#include "platform/Currency.h"
#include "pos/receb/uRecebimento.h"

class QLineEdit;
class QPushButton;

class TfPagamento : public QDialog {
    Q_OBJECT
public:
    // `forma` is the tile touched; the value box proposes what is left to pay.
    TfPagamento(TfRecebimento& recebimento, TFormaPagto forma, QWidget* parent = nullptr);

    // Set by the supervisor-password dialog when the password matched.
    bool vSenhaMaster = false;

    QLineEdit* edtValor;
    QPushButton* btnConfirmarValor;     // "Confirmar $"
    QPushButton* btnConfirmarPercento;  // "Confirmar %"
    QPushButton* btnCancelar;

    // tipo 0: the typed number is money; 1: a percentage of the tab's total.
    void pagar(int tipo);

private:
    bool Autorizado();
    // Whether the row was taken (the dialog then closes).
    bool Registra(Currency valor);

    TfRecebimento& recebimento_;
    TFormaPagto forma_;
};
