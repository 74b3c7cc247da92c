/*
 * Lets the cashier cancel either one line of the sale, by an item number from the list given at
 * construction, or the whole sale. The choice goes into resultado_, and Voltar closes without
 * setting it. Every button reaches its member function through BotaoDoCancelamento. The item field
 * starts at "1" and accepts typing of up to six digits.
 */
#include "pos/vendas/uCancelamento.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/ui/Dialogs.h"
#include "pos/comum/uCampoNumerico.h"
#include "pos/comum/uCampoPasso.h"
#include "pos/core/uGuarda.h"

namespace {

// The lambda calls the member pointer on dono cast to TfCancelamento, so dono must really be one.
// Using dono as the connection context ties the connection to the dialog's life.
QPushButton* BotaoDoCancelamento(const char* texto, QDialog* dono, void (TfCancelamento::*acao)()) {
    auto* b = new QPushButton(texto);
    QObject::connect(b, &QPushButton::clicked, dono, [dono, acao] { (static_cast<TfCancelamento*>(dono)->*acao)(); });
    return b;
}

} // namespace

TfCancelamento::TfCancelamento(std::vector<int> itens, QWidget* parent) : QDialog(parent), itens_(std::move(itens)) {
    setWindowTitle("Cancelamento");
    edtItem = new QLineEdit("1");
    // The pattern admits zero digits, so the field can be left empty while typing.
    edtItem->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,6}"), edtItem));

    auto* item = new QHBoxLayout;
    item->addWidget(new QLabel("Item"));
    item->addWidget(BotaoDoCancelamento("-", this, &TfCancelamento::btnMenosClick));
    item->addWidget(edtItem);
    item->addWidget(BotaoDoCancelamento("+", this, &TfCancelamento::btnMaisClick));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(BotaoDoCancelamento("Voltar", this, &TfCancelamento::btnVoltarClick));
    botoes->addWidget(BotaoDoCancelamento("Cancelar Venda", this, &TfCancelamento::btnCancelarVendaClick));
    botoes->addWidget(BotaoDoCancelamento("Excluir Item", this, &TfCancelamento::btnExcluirItemClick));
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(item);
    tudo->addLayout(botoes);
}

void TfCancelamento::btnMenosClick() {
    PassoCampo(edtItem, -1, 0);
}

void TfCancelamento::btnMaisClick() {
    PassoCampo(edtItem, 1, 0);
}

void TfCancelamento::btnExcluirItemClick() {
    ExecutaComGuarda([this] {
        const int item = LeInteiro(edtItem->text().toStdString());
        // The number must equal one of itens_ exactly. With items {1, 2, 4}, typing 3 shows the
        // message, and the dialog stays open with resultado_ unchanged.
        if (std::find(itens_.begin(), itens_.end(), item) == itens_.end()) {
            Dialogs().ShowMessage("Item não localizado!");
            return;
        }
        resultado_ = TCancelamentoVenda{false, item};
        close();
    });
}

void TfCancelamento::btnCancelarVendaClick() {
    ExecutaComGuarda([this] {
        // Declining the question leaves the dialog open and any earlier result untouched.
        if (!Dialogs().Ask("Deseja cancelar a venda?", "Exclusão")) return;
        // Item 0 carries no meaning here, because VendaInteira is true.
        resultado_ = TCancelamentoVenda{true, 0};
        close();
    });
}

void TfCancelamento::btnVoltarClick() { close(); }
