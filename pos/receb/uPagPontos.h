#pragma once
// The points dialog ("Resgate de Pontos"): the cashier looks a loyalty card
// up on the loyalty server (typed or found with the card search) and pays
// part of the bill with the money value of its points. The confirmed amount
// and card are the result: the payment form appends a points row (form
// code 0, with the card).
#include <QDialog>

#include <functional>
#include <optional>
#include <string>

#include "platform/Currency.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDbRecordSet;
class TTeclado;

struct TResgatePontos {
    Currency Valor;
    std::string Cartao;  // digits only
};

class TfPagPontos : public QDialog {
    Q_OBJECT
public:
    // `valorCompra` is the bill; `exibeModal` shows the card search (the
    // opener's way).
    TfPagPontos(Currency valorCompra, std::function<void(QDialog&)> exibeModal, QWidget* parent = nullptr);

    const std::optional<TResgatePontos>& Resultado() const { return resultado_; }

    std::string vstatus;  // "S" once an entitled card was found
    Currency vvpontos;    // money value of the card's points

    QLabel* imgStatus;    // on-line / off-line
    QPlainTextEdit* memo; // "Dados do Cartão"
    QLineEdit* edtcartao;
    QLineEdit* edtvalor;
    QLineEdit* edtVCompra;
    QPushButton* btnConfirmar;
    TTeclado* teclado;

    void FormShow();
    void edtcartaoChange();
    void edtcartaoEnter();      // looks the card up
    void btnPesqClick();        // TfPesqCartoes, mode 1
    void btnTecladoClick();
    void btnConfirmarClick();   // "Confirmar (F12)"
    // Fills the dialog from the current card of `cartao` (an entitled one).
    void MostraCartao(TDbRecordSet& cartao);

    // The card field's text for any typed text: digits in groups of three
    // joined by "-"; more than 15 digits give "".
    static std::string FormataCartao(const std::string& texto);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void(QDialog&)> exibeModal_;
    std::optional<TResgatePontos> resultado_;
};
