#pragma once
// The amount dialog of a payment form: the cashier types an amount, in
// money ("Confirmar $") or as a percentage of the tab's total ("Confirmar
// %"), and it becomes (or grows) the form's row of the payment form. A
// discount form stays within its limit; more than what is left to pay is
// taken only in cash (form 1), the surplus being the change. The amount
// taken is the result, which the payment form adds to the form's row.
#include <QDialog>

#include <functional>
#include <optional>

#include "platform/Currency.h"
#include "pos/receb/uFormaPagto.h"

class QLineEdit;
class QPushButton;

// The payment form as the dialog needs it.
struct TSituacaoPagamento {
    Currency Resto;                    // still to pay
    Currency TotalBruto;               // the base of a percentage
    std::optional<Currency> JaLancado; // the form's row, when it has one
    Currency LimiteDesconto;           // discount forms: the money limit (the row's, when it has one)
};

// An amount taken: added to the form's row, or a new row (checked against
// its limits unless it is change in cash).
struct TPagamentoLancado {
    Currency Valor;
    bool ComLimites = true;
};

class TfPagamento : public QDialog {
    Q_OBJECT
public:
    // `forma` is the tile touched; the value box proposes what is left to
    // pay. `exibeModal` shows the supervisor-password dialog (the opener's way).
    TfPagamento(TFormaPagto forma, TSituacaoPagamento situacao, std::function<void(QDialog&)> exibeModal,
                QWidget* parent = nullptr);

    const std::optional<TPagamentoLancado>& Resultado() const { return resultado_; }

    // The supervisor-password dialog's answer.
    bool vSenhaMaster = false;
    // Set once an amount was tried with a form that asks for the NFC-e.
    bool vEnviarNFCE = false;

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

    TFormaPagto forma_;
    TSituacaoPagamento situacao_;
    std::function<void(QDialog&)> exibeModal_;
    std::optional<TPagamentoLancado> resultado_;
};
