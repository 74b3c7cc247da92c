#pragma once
// The register opening: the opening float typed (on screen or with the
// keypad), confirmed, and a new open register written. On success the form
// closes with the register's number as its result, and the main window shows
// the register open. An opening whose answer was lost is told as the
// server holds it; one left in doubt is asked about at the next "Confirmar",
// so a register is never opened twice.
#include <QDialog>

#include <optional>

#include "platform/Currency.h"
#include "pos/core/uGravacaoUnica.h"

class QLineEdit;
class QPushButton;
class TTeclado;

class TfAbreCaixa : public QDialog {
    Q_OBJECT

public:
    // `operador`: the logged-in user, who opens the register.
    explicit TfAbreCaixa(int operador, QWidget* parent = nullptr);

    // The number of the register opened; nothing until one is.
    const std::optional<int>& Resultado() const { return resultado_; }

    void btnAbreClick();

    QLineEdit* edtvalor;  // the opening float, as "1.234,56"
    QPushButton* btnAbre;
    QPushButton* btnCancelar;
    TTeclado* teclado;

private:
    std::optional<Currency> Suprimento() const;
    void Abre(Currency suprimento);
    void Insere(Currency suprimento);
    // The register numero_ is open: the form closes with it.
    void Aberto();
    // What the cashier is told of the opening of register numero_.
    TGravacaoDe Aviso() const;

    int operador_;
    std::optional<int> resultado_;
    std::optional<int> numero_;  // of the opening tried last, not stored (yet)
    TGravacaoUnica abertura_;
};
