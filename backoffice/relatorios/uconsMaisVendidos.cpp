/*
 * Builds the best-sellers screen on the shared period screen and replaces its print button with a
 * two-item menu. "Listagem" prints the grid's list. "Lucratividade" opens the report module's two
 * queries with the dates of the last search, sets the period text, and previews the profit report.
 * Both items do nothing until Pesquisado() holds.
 */
#include "backoffice/relatorios/uconsMaisVendidos.h"

#include <QMenu>
#include <QPushButton>

#include "platform/FormatBR.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"
#include "pos/relatorios/udmrel.h"
#include "pos/relatorios/urel.h"

TfconsMaisVendidos::TfconsMaisVendidos(TDM& dm, Tdmrel& rel, QWidget* parent)
    : TfConsPeriodo(dm, rel, "Mais Vendidos", "fconsMaisVendidos", dm.qconsMaisVendidos,
                    {{"CODIGO", "Cód.Prod"}, {"PRODUTO", "Descrição do Produto", -1, 50}, {"QUANTIDADE", "Qtde", 3}},
                    &Tfrel::relMaisVendidos, &Tfrel::lblPeriodoMaisVendidos, parent) {
    menuImprimir = new QMenu(this);
    // The menu actions go through ExecutaComGuarda, just as the screen's buttons do.
    menuImprimir->addAction("Listagem", this, [this] { ExecutaComGuarda([this] { ListagemClick(); }); });
    menuImprimir->addAction("Lucratividade", this, [this] { ExecutaComGuarda([this] { LucratividadeClick(); }); });
}

void TfconsMaisVendidos::btnImprimirClick() {
    // The point mapped is the button's bottom-left corner, so the menu drops down right under it.
    menuImprimir->popup(btnImprimir->mapToGlobal(QPoint(0, btnImprimir->height())));
}

void TfconsMaisVendidos::ListagemClick() {
    if (Pesquisado()) ImprimeLista();
}

// The period's sales and profit; the queries are closed again afterwards,
// whether the report showed or failed.
void TfconsMaisVendidos::LucratividadeClick() {
    if (!Pesquisado()) return;
    // Fecha is declared before the loop, so its destructor also runs when the very first Open
    // throws.
    struct Fecha {
        Tdmrel& r;
        ~Fecha() {
            r.qrelVendasLucro.Close();
            r.qrelSumarioVendas.Close();
        }
    } fecha{rel_};
    // Both queries receive the dates of the last search, not the values currently in the date
    // fields.
    for (TDbQuery* q : {&rel_.qrelVendasLucro, &rel_.qrelSumarioVendas}) {
        q->Close();
        q->ParamByName("dataini").SetDate(iniPesquisado_);
        q->ParamByName("datafim").SetDate(fimPesquisado_);
        q->Open();
    }
    // The period text is set on the data module before the preview, which reads it.
    rel_.vperiodo = "Vendas no Período de " + Periodo();
    Visualiza(rel_.frxRelVendasLucro);
}
