/*
 * CEST lookup built on the shared table search. The base calls Localiza with the chosen option and
 * the typed text, and calls Seleciona when a row is picked. Seleciona stores the CEST of the
 * current row and closes.
 */
#include "backoffice/pesquisas/uPesqCEST.h"

#include <QLineEdit>

#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {
// Indices of the options in the order they are listed to the base, so opcaoInicial CestPorNCM
// selects "&NCM".
enum { CestPorCodigo, CestPorNCM, CestPorDescricao };
}

TfPesqCEST::TfPesqCEST(const std::string& textoInicial, QWidget* dono)
    : TfPesquisaTabela(DM->qCEST,
                       {.titulo = "Pesquisa CEST ( Código Especificador da Substituição Tributária )",
                        .opcoes = {"&Código", "&NCM", "&Descrição"},
                        .opcaoInicial = CestPorNCM,
                        .colunas = {{"CEST", "CEST", -1, 8},
                         {"NCM", "NCM", -1, 10},
                         {"SEGMENTO", "Segmento", -1, 20},
                         {"ITEM", "Item", -1, 5},
                         {"DESCRICAO", "Descrição", -1, 80}},
                        .teclado = true,
                        .ordenaPorTitulo = true},
                       dono),
      textoInicial_(textoInicial) {}

void TfPesqCEST::FormShow() {
    // Cleared first so a pick from an earlier showing never survives; an empty result means the
    // dialog was closed without a pick.
    resultado_.reset();
    edtValorPesquisa->setText(QString::fromStdString(textoInicial_).toUpper());
    ExecutaComGuarda([this] { Pesquisa(); });
}

void TfPesqCEST::Localiza(int opcao, const std::string& maiusculas, const std::string&) {
    // The NCM search is the fallback branch, taken for CestPorNCM and for any other option.
    if (opcao == CestPorCodigo)
        Consulta("select * from CEST where " + CodigoComeca("CEST") + " order by CEST", CodigoTexto(maiusculas));
    else if (opcao == CestPorDescricao)
        Consulta("select * from CEST where " + TextoContem("DESCRICAO") + " order by descricao",
                 Contendo(maiusculas));
    else
        Consulta("select * from CEST where " + TextoContem("NCM") + " order by NCM",
                 Contendo(CodigoTexto(maiusculas)));
}

void TfPesqCEST::Seleciona() {
    TEscolhaFiscal e;
    e.Copia(Dados(), "CEST", "CEST");
    resultado_ = std::move(e);
    close();
}
