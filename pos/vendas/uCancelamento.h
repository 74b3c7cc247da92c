#pragma once
// Cancellation in the quick sale: one line of the list by its item number,
// or the whole sale. The choice is the result; nothing when the dialog is
// left with "Voltar".
#include <QDialog>

#include <optional>
#include <vector>

class QLineEdit;

struct TCancelamentoVenda {
    bool VendaInteira = false;
    int Item = 0;  // the line to delete when not the whole sale
};

class TfCancelamento : public QDialog {
    Q_OBJECT
public:
    // `itens`: the item numbers the list has.
    explicit TfCancelamento(std::vector<int> itens, QWidget* parent = nullptr);

    const std::optional<TCancelamentoVenda>& Resultado() const { return resultado_; }

    QLineEdit* edtItem;

    void btnMenosClick();
    void btnMaisClick();
    void btnExcluirItemClick();    // "Excluir Item"
    void btnCancelarVendaClick();  // "Cancelar Venda"
    void btnVoltarClick();

private:
    std::vector<int> itens_;
    std::optional<TCancelamentoVenda> resultado_;
};
