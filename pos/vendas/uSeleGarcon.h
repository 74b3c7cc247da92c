#pragma once
// Waiter choice of the quick sale: one tile per waiter, two columns.
#include <QDialog>

class TGradeBotoes;
class TfVendaRapida;

class TfSeleGarcon : public QDialog {
    Q_OBJECT
public:
    TfSeleGarcon(TfVendaRapida& venda, QWidget* parent = nullptr);

    TGradeBotoes* gridGarcon;

    void FormShow();
    void FormClose();
    void gridGarconClick(int indice);  // row of DM->qGarcon (0-based)
    void btnCancelaClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TfVendaRapida& venda_;
};
