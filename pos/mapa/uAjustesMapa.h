#pragma once
// Layout of the orders map ("Ajuste da Tela"): columns and rows of the tile
// grid and the refresh interval in seconds, kept in rota.ini (GRIDMAPA) and
// applied to the open map at once.
#include <QDialog>

class QLineEdit;
class TfMapaPedidos;

class TfAjustesMapa : public QDialog {
    Q_OBJECT
public:
    TfAjustesMapa(TfMapaPedidos& mapa, QWidget* parent = nullptr);

    QLineEdit* edtColunas;
    QLineEdit* edtLinhas;
    QLineEdit* edtTempo;
    int vcolunas = 0, vlinhas = 0, vtempo = 0;

    void FormShow();
    void btnGravarClick();
    void btnCancelarClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TfMapaPedidos& mapa_;
};
