#pragma once
// The register opening: the opening float typed (on screen or with the
// keypad), confirmed, and a new open register written. On success the main
// window shows the register open and the form closes.
#include <QDialog>

class QLineEdit;
class QPushButton;
class TfPrincipal;
class TTeclado;

class TfAbreCaixa : public QDialog {
    Q_OBJECT

public:
    explicit TfAbreCaixa(TfPrincipal& principal, QWidget* parent = nullptr);

    void btnAbreClick();

    QLineEdit* edtvalor;  // the opening float, as "1.234,56"
    QPushButton* btnAbre;
    QPushButton* btnCancelar;
    TTeclado* teclado;

private:
    void Abre();

    TfPrincipal& principal_;
};
