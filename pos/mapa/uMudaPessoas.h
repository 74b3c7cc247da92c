#pragma once
// The number of people of a tab ("Qtde de Pessoas"). Lowering it, or
// confirming it unchanged, asks for the couvert password when the settings
// row requires it (TDM.vpedesenhacouvert not "N"); raising it never does.
#include <QDialog>

class QLineEdit;
class TfMapaPedidos;

class TfMudaPessoas : public QDialog {
    Q_OBJECT
public:
    TfMudaPessoas(TfMapaPedidos& mapa, QWidget* parent = nullptr);

    QLineEdit* edtCli;      // "Cliente/Ficha", read-only
    QLineEdit* edtpessoas;  // "Pessoas na Mesa"
    int vqtdpessoasAnt = 0;  // the count before the change
    bool vsenhaok = false;   // set by the couvert-password dialog

    void btnConfirmarClick();
    void btnCancelarClick();

private:
    // The new count on every open line of the tab, committed; the map refreshed.
    void Grava(int pessoas);

    TfMapaPedidos& mapa_;
};
