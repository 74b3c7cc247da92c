/*
 * CFOP lookup on the shared table search. Localiza turns the option and the text into a query on
 * CFOP, and Seleciona keeps the CFOP of the current row and closes.
 */
#include "backoffice/pesquisas/uPesqCFOP.h"

#include <QLineEdit>

#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {
enum { CfopPorCodigo, CfopPorNome };
}

TfPesqCFOP::TfPesqCFOP(const std::string& textoInicial, QWidget* dono)
    : TfPesquisaTabela(DM->qCFOP,
                       {.titulo = "Pesquisa CFOP ( Código Fiscal de Operações e Prestação )",
                        .opcoes = {"&Código", "&Nome"},
                        .opcaoInicial = CfopPorNome,
                        .colunas = {{"CFOP", "CFOP", -1, 5}, {"DESCRICAO", "Descrição", -1, 90}},
                        .teclado = true,
                        .ordenaPorTitulo = true},
                       dono),
      textoInicial_(textoInicial) {}

void TfPesqCFOP::FormShow() {
    // Reset so that an empty result after closing means nothing was picked this time.
    resultado_.reset();
    edtValorPesquisa->setText(QString::fromStdString(textoInicial_).toUpper());
    ExecutaComGuarda([this] { Pesquisa(); });
}

void TfPesqCFOP::Localiza(int opcao, const std::string& maiusculas, const std::string& digitado) {
    // The code search uses the text as typed and the name search uses its uppercase. Both list in
    // CFOP order, and any option other than code searches the name.
    if (opcao == CfopPorCodigo)
        Consulta("select * from CFOP where " + CodigoComeca("CFOP") + " order by CFOP",
                 CodigoTexto(digitado));
    else
        Consulta("select * from CFOP where " + TextoContem("DESCRICAO") + " order by CFOP",
                 Contendo(maiusculas));
}

void TfPesqCFOP::Seleciona() {
    TEscolhaFiscal e;
    e.Copia(Dados(), "CFOP", "CFOP");
    resultado_ = std::move(e);
    close();
}
