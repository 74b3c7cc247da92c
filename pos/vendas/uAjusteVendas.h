#pragma once
// Layout of the quick sale's tile grids: rows and columns of the group
// tiles and of the product tiles, kept in rota.ini (GRIDGRUPOS and
// GRIDPRODUTOS) and applied to the open quick sale at once.
#include <QDialog>

class QLineEdit;
class TfVendaRapida;

class TfAjusteVendas : public QDialog {
    Q_OBJECT
public:
    TfAjusteVendas(TfVendaRapida& venda, QWidget* parent = nullptr);

    QLineEdit* edtLinhasGP;
    QLineEdit* edtColunasGP;
    QLineEdit* edtLinhasP;
    QLineEdit* edtColunasP;
    int vcprod = 0, vlprod = 0, vcgrupo = 0, vlgrupo = 0;

    void FormShow();
    void btnGravarClick();
    void btnFecharClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TfVendaRapida& venda_;
};
