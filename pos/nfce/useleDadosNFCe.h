#pragma once
// The NFC-e data dialog ("Dados para a NFCe"): the buyer's CPF or CNPJ and
// name and, for an order paid by card, the card brand and the
// authorisation code. The confirmed data are the result; nothing when the
// dialog is cancelled.
#include <QDialog>

#include <optional>
#include <string>

#include "pos/core/uFormulario.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

struct TDadosNFCe {
    std::string CPF;                 // digits only; empty when not informed
    std::string Nome;
    std::optional<int> Bandeira;     // card_bandeira.codigo: only for card payments
    std::string Autorizacao;         // upper case; empty unless paid by card
};

class TfseleDadosNFCe : public TFormulario<QDialog> {
    Q_OBJECT
public:
    // vFormaPagto: the order's NFC-e payment code (FormaPagtoNFCe); brand and
    // authorisation are asked only for a card code (2 or 3).
    explicit TfseleDadosNFCe(int vFormaPagto, QWidget* parent = nullptr);

    const std::optional<TDadosNFCe>& Resultado() const { return resultado_; }

    QLineEdit* edtCPF;
    QLineEdit* edtNome;
    QComboBox* cbBandeira;  // each item shows a brand and carries its code
    QLineEdit* edtAutorizacao;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;

    // Shows the card controls for a card code only, with the brands read
    // from card_bandeira (the first chosen), and puts the focus on the CPF.
    void FormShow() override;
    void btnConfirmarClick();
    void btnCancelarClick();

protected:
    // Enter moves to the next control (and presses a button that has the focus).
    void keyPressEvent(QKeyEvent* event) override;

private:
    void MontaTela();
    void CarregaBandeiras();

    const int vFormaPagto_;
    QLabel* lblBandeira_;
    QLabel* lblAutorizacao_;
    std::optional<TDadosNFCe> resultado_;
};
