#pragma once
// The NFC-e data dialog ("Dados para a NFCe"): the buyer's CPF or CNPJ
// (check digits verified) and name (at most the document's 60 characters)
// and, for an order paid by card, the card brand and the authorisation code
// of each card payment. The confirmed data are the result; nothing when the
// dialog is cancelled.
#include <QDialog>

#include <optional>
#include <string>
#include <vector>

#include "pos/core/uFormulario.h"
#include "pos/nfce/uModeloNFCe.h"
#include "pos/nfce/uRotinasNFCe.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

struct TDadosNFCe {
    std::string CPF;                 // digits only (11 or 14, valid); empty when not informed
    std::string Nome;
    TCartaoNFCe Cartoes;             // one per card payment; empty unless paid by card
};

class TfseleDadosNFCe : public TFormulario<QDialog> {
    Q_OBJECT
public:
    // vFormaPagto: the order's NFC-e payment code (FormaPagtoNFCe); brand and
    // authorisation are asked only for a card code (2 or 3), once for each
    // of the order's card payments (PagamentosCartao; one when none is given).
    // `qual`, when given, is shown above the fields: the order the data are
    // for, when several are asked one after the other.
    explicit TfseleDadosNFCe(int vFormaPagto, std::vector<TPagamentoCartao> cartoes = {},
                             const std::string& qual = {}, QWidget* parent = nullptr);

    const std::optional<TDadosNFCe>& Resultado() const { return resultado_; }

    QLineEdit* edtCPF;
    QLineEdit* edtNome;
    // The card data of each card payment; cbBandeira and edtAutorizacao are
    // the first payment's. Each brand item shows a brand and carries its code.
    std::vector<QComboBox*> cbBandeiras;
    std::vector<QLineEdit*> edtAutorizacoes;
    QComboBox* cbBandeira;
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
    void MontaTela(const std::string& qual);
    void CarregaBandeiras();
    // The reason the typed CPF/CNPJ is refused; "" when it is valid or empty.
    std::string ConfereDocumento(const std::string& digitos) const;

    const int vFormaPagto_;
    const std::vector<TPagamentoCartao> cartoes_;
    std::vector<QWidget*> controlesCartao_;
    std::optional<TDadosNFCe> resultado_;
};
