#pragma once
// The register opening: the opening float typed (on screen or with the
// keypad), confirmed, and a new open register written. On success the form
// closes with the register's number as its result, and the main window shows
// the register open.
#include <QDialog>

#include <optional>

#include "platform/Currency.h"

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

    int operador_;
    std::optional<int> resultado_;
};
