/*
 * Lookup over DM's NCM query: its first display lists the whole table, and later searches go
 * through the base class, which calls Localiza to set a statement and then opens it. The code
 * option binds the typed text through CodigoTexto, and the description option binds a
 * contains-pattern of the capitalised text. Seleciona copies six columns of the current row into a
 * TEscolhaFiscal, keeps it as Resultado() and closes; the caller reads it afterwards.
 */
#include "backoffice/pesquisas/uPesqNCM.h"

#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {
// The values are the option buttons' ids, in the order of opcoes; the base class treats id 0 as
// the option that gets "0" in the box.
enum { NcmPorCodigo, NcmPorDescricao };
}

TfPesqNCM::TfPesqNCM(QWidget* dono)
    : TfPesquisaTabela(DM->qNCM,
                       {.titulo = "Pesquisa NCM ( Nomenclatura Comum do Mercosul )",
                        .opcoes = {"&Código", "&Descrição"},
                        .opcaoInicial = NcmPorDescricao,
                        .colunas = {{"CODIGO", "NCM", -1, 8},
                         {"EX", "EX", -1, 2},
                         {"DESCRICAO", "Descrição", -1, 60},
                         {"NACIONALFEDERAL", "Federal", 2, 6},
                         {"IMPORTADOSFEDERAL", "Importados", 2, 6},
                         {"ESTADUAL", "Estadual", 2, 6},
                         {"MUNICIPAL", "Municipal", 2, 6},
                         {"VIGENCIAINICIO", "Vigência início", -1, 10},
                         {"VIGENCIAFIM", "Vigência fim", -1, 10},
                         {"VERSAO", "Versão", -1, 6},
                         {"FONTE", "Fonte", -1, 20}},
                        .teclado = true,
                        .ordenaPorTitulo = true,
                        .zeroAoClicar = true,
                        .zeroAoEntrar = true},
                       dono) {}

void TfPesqNCM::FormShow() {
    // Cleared first so a pick from an earlier display is not reported again.
    resultado_.reset();
    ExecutaComGuarda([this] {
        Consulta("select * from NCM", TDbValue());
        Dados().Open();
        Dados().Last();
        Dados().First();
        dbgrd1->Mostra();
        MostraTotal();
    });
}

void TfPesqNCM::Localiza(int opcao, const std::string& maiusculas, const std::string& digitado) {
    // CodigoTexto drops blanks and leading zeros: "0220 3" is bound as "2203".
    if (opcao == NcmPorCodigo)
        Consulta("select * from NCM where " + CodigoComeca("codigo") + " order by CODIGO",
                 CodigoTexto(digitado));
    else
        Consulta("select * from NCM where " + TextoContem("descricao") + " order by descricao",
                 Contendo(maiusculas));
}

void TfPesqNCM::Seleciona() {
    TEscolhaFiscal e;
    e.Copia(Dados(), "CODIGO", "NCM");
    e.Copia(Dados(), "EX", "EX");
    e.Copia(Dados(), "NACIONALFEDERAL", "IPFEDERAL");
    e.Copia(Dados(), "ESTADUAL", "IPESTADUAL");
    e.Copia(Dados(), "MUNICIPAL", "IPMUNICIPAL");
    e.Copia(Dados(), "FONTE", "IPFONTE");
    resultado_ = std::move(e);
    close();
}
