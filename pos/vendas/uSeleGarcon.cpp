/*
 * Fills a two-column, four-row tile grid with one tile per row of DM->qGarcon on each showing.
 * Each tile's callback carries its zero-based row index. A click moves the dataset to that row and
 * stores the waiter's code and name as the result. FormClose closes the dataset.
 */
#include "pos/vendas/uSeleGarcon.h"

#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "pos/comum/uGradeBotoes.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {
constexpr int ColunasGarcons = 2;
constexpr int LinhasGarcons = 4;
} // namespace

TfSeleGarcon::TfSeleGarcon(QWidget* parent) : TFormulario(parent) {
    setWindowTitle("Selecione o Garçon");
    gridGarcon = new TGradeBotoes;
    gridGarcon->Configura(ColunasGarcons, LinhasGarcons);
    auto* cancela = new QPushButton("Cancela");
    connect(cancela, &QPushButton::clicked, this, [this] { btnCancelaClick(); });
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(gridGarcon, 1);
    tudo->addWidget(cancela);
    resize(480, 520);
}

void TfSeleGarcon::FormShow() {
    ExecutaComGuarda([this] {
        TDbDataSet& q = DM->qGarcon;
        q.Close();
        q.Open();
        gridGarcon->Limpa();
        // Record numbers start at 1 here, so tile i shows record i + 1.
        for (int i = 0; i < q.RecordCount(); ++i) {
            q.SetRecNo(i + 1);
            const std::string nome = q.FieldByName("NOME").AsString();
            gridGarcon->Adiciona(nome, nome, q.FieldByName("FOTO").AsBlob(), [this, i] { gridGarconClick(i); });
        }
    });
}

void TfSeleGarcon::gridGarconClick(int indice) {
    ExecutaComGuarda([this, indice] {
        TDbDataSet& q = DM->qGarcon;
        // Depends on qGarcon still being open, in the row order FormShow loaded, until FormClose
        // closes it.
        q.SetRecNo(indice + 1);
        resultado_ = TGarconEscolhido{q.FieldByName("CODIGO").AsInteger(), q.FieldByName("NOME").AsString()};
        close();
    });
}

void TfSeleGarcon::btnCancelaClick() { close(); }

void TfSeleGarcon::FormClose() { DM->qGarcon.Close(); }
