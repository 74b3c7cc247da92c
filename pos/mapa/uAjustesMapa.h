#pragma once
// Layout of the orders map ("Ajuste da Tela"): columns and rows of the tile
// grid and the refresh interval in seconds, kept in rota.ini (GRIDMAPA) and
// in the terminal's settings; Gravou() tells the map to apply them at once.
#include <QDialog>

#include "pos/core/uFormulario.h"

class QLineEdit;

class TfAjustesMapa : public TFormulario<QDialog> {
    Q_OBJECT
public:
    explicit TfAjustesMapa(QWidget* parent = nullptr);

    // Whether new values were saved.
    bool Gravou() const { return gravou_; }

    QLineEdit* edtColunas;
    QLineEdit* edtLinhas;
    QLineEdit* edtTempo;
    int vcolunas = 0, vlinhas = 0, vtempo = 0;

    void FormShow() override;
    void btnGravarClick();
    void btnCancelarClick();

private:
    bool gravou_ = false;
};
