#pragma once
// Layout of the quick sale's tile grids: rows and columns of the group
// tiles and of the product tiles, kept in rota.ini (GRIDGRUPOS and
// GRIDPRODUTOS) and in the terminal's settings; Gravou() tells the quick
// sale to apply them at once. Sizes beyond what the screen shows readably
// (1 to 6 rows; 1 to 5 product and 1 to 6 group columns) are refused with
// their bounds, and nothing is saved.
#include <QDialog>

#include "pos/core/uFormulario.h"

class QLineEdit;

class TfAjusteVendas : public TFormulario<QDialog> {
    Q_OBJECT
public:
    explicit TfAjusteVendas(QWidget* parent = nullptr);

    // Whether new sizes were saved.
    bool Gravou() const { return gravou_; }

    QLineEdit* edtLinhasGP;
    QLineEdit* edtColunasGP;
    QLineEdit* edtLinhasP;
    QLineEdit* edtColunasP;
    int vcprod = 0, vlprod = 0, vcgrupo = 0, vlgrupo = 0;

    void FormShow() override;
    void btnGravarClick();
    void btnFecharClick();

private:
    bool gravou_ = false;
};
