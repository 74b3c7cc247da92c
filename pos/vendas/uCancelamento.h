#pragma once
// Cancellation in the quick sale: deletes one line of the list by its item
// number, or empties the whole list.
#include <QDialog>

class QLineEdit;
class TfVendaRapida;

class TfCancelamento : public QDialog {
    Q_OBJECT
public:
    TfCancelamento(TfVendaRapida& venda, QWidget* parent = nullptr);

    QLineEdit* edtItem;

    void btnMenosClick();
    void btnMaisClick();
    void btnExcluirItemClick();    // "Exluir Ítem"
    void btnCancelarVendaClick();  // "Cancelar Venda"
    void btnVoltarClick();

private:
    TfVendaRapida& venda_;
};
