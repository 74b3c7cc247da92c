#pragma once
// The number of people of a tab ("Qtde de Pessoas"). Lowering it, or
// confirming it unchanged, asks for the couvert password when the settings
// row requires it (TDM.vpedesenhacouvert not "N"); raising it never does.
#include <QDialog>

#include <functional>

#include "pos/core/uGravacaoUnica.h"

class QLineEdit;

class TfMudaPessoas : public QDialog {
    Q_OBJECT
public:
    // The tab, its people count now, and how the password dialog is shown
    // modally (the opener's way).
    TfMudaPessoas(int cliente, int pessoas, std::function<void(QDialog&)> exibeModal, QWidget* parent = nullptr);

    QLineEdit* edtCli;      // "Cliente/Ficha", read-only
    QLineEdit* edtpessoas;  // "Pessoas na Mesa"
    int vqtdpessoasAnt = 0;  // the count before the change
    bool vsenhaok = false;   // the couvert-password dialog's answer

    void btnConfirmarClick();
    void btnCancelarClick();

private:
    // The new count on every open line of the tab, committed; false when the
    // tab has none any more (closed, merged or cancelled on another terminal
    // while the dialog was open). The count set again is harmless, yet a
    // change left in doubt is asked about at the next confirmation, so the
    // cashier learns what the server holds.
    bool Grava(int pessoas);
    // What the cashier is told of the change to `pessoas`.
    TGravacaoDe Aviso(int pessoas) const;

    std::function<void(QDialog&)> exibeModal_;
    TGravacaoUnica gravacao_;
};
