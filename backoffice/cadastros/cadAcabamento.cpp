/*
 * Describes the "acabamento" table to the shared register base: its search by code or description
 * and the required description. It then builds the record page's two edits. Searching, the grid
 * and saving come from TfCadastroBase.
 */
#include "backoffice/cadastros/cadAcabamento.h"

#include <QLineEdit>

#include "pos/core/udm.h"

namespace {

TDescricaoCadastro DescricaoAcabamentos(TDM& dm) {
    TDescricaoCadastro d;
    d.titulo = "Acabamentos";
    d.tabela = "acabamento";
    d.registro = "O acabamento";
    d.dados = &dm.qAcabamento;
    d.pesquisa = {{"&Código", "codigo", TTipoPesquisa::Codigo}, {"&Descrição", "descricao", TTipoPesquisa::Texto}};
    d.obrigatorios = {{"DESCRICAO", "Descrição"}};
    return d;
}

} // namespace

TfcadAcabamento::TfcadAcabamento(TDM& dm, QWidget* dono) : TfCadastroBase(dm, DescricaoAcabamentos(dm), dono) {
    dbedtCODIGO = new QLineEdit(pgCadastro);
    dbedtCODIGO->setObjectName("dbedtCODIGO");
    dbedtCODIGO->setMaximumWidth(90);
    // The code is read-only because it is never typed by the user; the description edit is where
    // input starts.
    ligacoes->Edit(dbedtCODIGO, "CODIGO", TDbBinding::TEdit().Digitos(4).SomenteLeitura());
    Campo("Código:", dbedtCODIGO);
    dbedtDESCRICAO = new QLineEdit(pgCadastro);
    dbedtDESCRICAO->setObjectName("dbedtDESCRICAO");
    ligacoes->Edit(dbedtDESCRICAO, "DESCRICAO");
    Campo("Descrição:", dbedtDESCRICAO);
}
