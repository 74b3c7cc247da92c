/*
 * Edits the rows and columns of the quick sale's group grid and product grid. FormShow copies the
 * four current sizes from DM->rota into the fields and into vcgrupo, vlgrupo, vcprod and vlprod.
 * btnGravarClick reads the fields back and checks each against its limit. It writes to DM->rota
 * and rota.ini, and sets gravou_, only when some value differs from the copy FormShow took. So
 * FormShow must run before Gravar can compare anything.
 */
#include "pos/vendas/uAjusteVendas.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/IniFile.h"
#include "pos/comum/uCampoNumerico.h"
#include "pos/comum/uCampoPasso.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {

// Writes the integer as plain decimal text, e.g. 4 becomes "4".
void Mostra(QLineEdit* campo, int valor) { campo->setText(QString::number(valor)); }

// The group tiles are narrower: the screen takes one column more of them.
constexpr TLimite LimiteColunasGrupos{"Colunas da grade de grupos", 1, MaximoColunasGrade + 1};
// Rows share one bound in both grids; only the group columns get the extra one.
constexpr TLimite LimiteLinhasGrupos{"Linhas da grade de grupos", 1, MaximoLinhasGrade};
constexpr TLimite LimiteColunasProdutos{"Colunas da grade de produtos", 1, MaximoColunasGrade};
constexpr TLimite LimiteLinhasProdutos{"Linhas da grade de produtos", 1, MaximoLinhasGrade};

} // namespace

// In each group box, row 0 of the grid layout holds the rows field and row 1 holds the columns
// field.
TfAjusteVendas::TfAjusteVendas(QWidget* parent) : TFormulario(parent) {
    setWindowTitle("Ajuste da Tela de Vendas");
    auto* grupos = new QGroupBox(" Grade de Grupo de Produtos ");
    auto* gradeGrupos = new QGridLayout(grupos);
    edtLinhasGP = CampoComPasso(*gradeGrupos, 0, "Linhas", "edtLinhasGP");
    edtColunasGP = CampoComPasso(*gradeGrupos, 1, "Colunas", "edtColunasGP");
    auto* produtos = new QGroupBox(" Grade de Produtos ");
    auto* gradeProdutos = new QGridLayout(produtos);
    edtLinhasP = CampoComPasso(*gradeProdutos, 0, "Linhas", "edtLinhasP");
    edtColunasP = CampoComPasso(*gradeProdutos, 1, "Colunas", "edtColunasP");

    auto* botoes = LinhaDeBotoes(this, {{"Gravar", [this] { btnGravarClick(); }},
                                        {"Fechar", [this] { btnFecharClick(); }}});
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(grupos);
    tudo->addWidget(produtos);
    tudo->addLayout(botoes);
}

void TfAjusteVendas::FormShow() {
    vcgrupo = DM->rota.vCGridGrupos;
    vlgrupo = DM->rota.vLGridGrupos;
    vlprod = DM->rota.vlGridprod;
    vcprod = DM->rota.vcGridProd;
    Mostra(edtColunasGP, vcgrupo);
    Mostra(edtLinhasGP, vlgrupo);
    Mostra(edtLinhasP, vlprod);
    Mostra(edtColunasP, vcprod);
}

void TfAjusteVendas::btnGravarClick() {
    ExecutaComGuarda([this] {
        const int cgrupo = LeInteiro(edtColunasGP), lgrupo = LeInteiro(edtLinhasGP);
        const int cprod = LeInteiro(edtColunasP), lprod = LeInteiro(edtLinhasP);
        // One refused value returns before anything is written or closed, so the dialog stays open
        // and gravou_ keeps its value.
        if (!Aceita(LimiteColunasGrupos, cgrupo) || !Aceita(LimiteLinhasGrupos, lgrupo) ||
            !Aceita(LimiteColunasProdutos, cprod) || !Aceita(LimiteLinhasProdutos, lprod))
            return;
        // If all four values equal the copies taken in FormShow, the dialog closes without writing
        // and Gravou() stays false.
        if (cgrupo != vcgrupo || lgrupo != vlgrupo || cprod != vcprod || lprod != vlprod) {
            DM->rota.vcGridProd = vcprod = cprod;
            DM->rota.vlGridprod = vlprod = lprod;
            DM->rota.vCGridGrupos = vcgrupo = cgrupo;
            DM->rota.vLGridGrupos = vlgrupo = lgrupo;
            // DM->vcam is used as a prefix exactly as it stands; no separator is added before
            // "rota.ini".
            TIniFile rota(DM->vcam + "rota.ini");
            rota.WriteInteger("GRIDPRODUTOS", "COLUNAS", cprod);
            rota.WriteInteger("GRIDPRODUTOS", "LINHAS", lprod);
            rota.WriteInteger("GRIDGRUPOS", "COLUNAS", cgrupo);
            rota.WriteInteger("GRIDGRUPOS", "LINHAS", lgrupo);
            gravou_ = true;
        }
        // Reached both after saving and when nothing changed.
        close();
    });
}

void TfAjusteVendas::btnFecharClick() { close(); }
