/*
 * Fills the stock page and prints its report. When the stock page is shown, the current register's
 * product groups are listed as checkable items. The ticked groups become a quoted SQL list. That
 * list either completes the report module's item query for an A4 preview or is queued with the
 * register as a print request for the print server. The same page-change handler also loads the
 * payment forms and the supplies list when the supplies page is shown.
 */
#include "pos/caixa/urel_caixa.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>

#include <string>

#include "platform/ui/Dialogs.h"
#include "pos/comum/uGradeDados.h"
#include "pos/core/uGravacaoUnica.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"
#include "pos/relatorios/udmrel.h"
#include "pos/relatorios/urel.h"

namespace {

// The statement ends on an open "in (", so the caller must append the group literals, the closing
// parenthesis and the ordering.
const char* const SqlItensEstoque =
    "SELECT ri.codprod, ri.grupo, ri.produto, ri.inicial, ri.vendas, ri.final from rel_estoque re "
    "left join caixa cx on (re.caixa = cx.codigo) left join usuarios u on (re.usuario = u.codigo) "
    "inner join rel_it_estoque ri on (re.codigo = ri.codrel) where re.caixa = :caixa and ri.grupo in ( ";

// A text as an SQL literal: quoted, its quotes doubled.
std::string Literal(const std::string& texto) {
    // Example: Pão d'água becomes 'Pão d''água', so a quote in a group name cannot end the literal
    // early.
    std::string r = "'";
    for (char c : texto) r += c == '\'' ? std::string("''") : std::string(1, c);
    return r + "'";
}

} // namespace

// ---- Stock ---------------------------------------------------------------

void Tfrel_caixa::PaginaMudou(int pagina) {
    ExecutaComGuarda([this, pagina] {
        if (pagina == Estoque) {
            lstGrupos->clear();
            qgrupos.Close();
            // Groups are read for the register current in the grid, and the query is closed
            // afterwards so the next visit reopens it for whichever register is then selected.
            qgrupos.ParamByName("codcaixa").SetInteger(CaixaAtual());
            qgrupos.Open();
            for (qgrupos.First(); !qgrupos.Eof(); qgrupos.Next()) {
                auto* item = new QListWidgetItem(QString::fromStdString(qgrupos.FieldByName("GRUPO").AsString()));
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
                lstGrupos->addItem(item);
            }
            qgrupos.Close();
        } else if (pagina == Sangria) {
            dm_.qFormasPagto.Close();
            dm_.qFormasPagto.Open();
            cbForma->clear();
            for (dm_.qFormasPagto.First(); !dm_.qFormasPagto.Eof(); dm_.qFormasPagto.Next())
                cbForma->addItem(QString::fromStdString(dm_.qFormasPagto.FieldByName("DESCRICAO").AsString()),
                                 dm_.qFormasPagto.FieldByName("CODIGO").AsInteger());
            // LeSangrias closes the dataset, so a row still being edited is given up first, which
            // also releases a save in doubt.
            if (Editando()) DesisteDaSangria();
            LeSangrias();
            EditorSangriaEditavel(false);
            gridSangria->Mostra();
            MostraSangria();
        }
    });
}

void Tfrel_caixa::ckMarcarTodosClick() {
    const Qt::CheckState estado = ckMarcarTodos->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < lstGrupos->count(); ++i) lstGrupos->item(i)->setCheckState(estado);
}

// Example: with BEBIDAS and LANCHES ticked the result is 'BEBIDAS', 'LANCHES'; with nothing ticked
// it is empty.
std::string Tfrel_caixa::FiltroGrupos() const {
    std::string filtro;
    for (int i = 0; i < lstGrupos->count(); ++i)
        if (lstGrupos->item(i)->checkState() == Qt::Checked)
            filtro += (filtro.empty() ? "" : ", ") + Literal(lstGrupos->item(i)->text().toStdString());
    return filtro;
}

void Tfrel_caixa::btnImprimirEstoqueClick() {
    ExecutaComGuarda([this] {
        const std::string filtro = FiltroGrupos();
        // An empty filter would leave "in ( )" in the statement, so the user is asked to tick
        // groups instead.
        if (filtro.empty()) {
            Dialogs().ShowMessage("Selecione os grupos para impressão!");
            return;
        }
        if (rgModo->checkedId() == 0)
            ImprimeEstoqueA4(CaixaAtual(), filtro);
        else
            PedeEstoqueBobina(CaixaAtual(), filtro);
    });
}

void Tfrel_caixa::ImprimeEstoqueA4(int caixa, const std::string& filtro) {
    // With one group ticked the text ends in "in ( 'BEBIDAS' ) order by ri.grupo, ri.produto"; the
    // register goes in as a parameter to both the items and the header query.
    rel_.qItRelEstoque.SetSQL(SqlItensEstoque + filtro + " ) order by ri.grupo, ri.produto ");
    rel_.qItRelEstoque.ParamByName("caixa").SetInteger(caixa);
    rel_.qRelEstoque.ParamByName("codcaixa").SetInteger(caixa);
    Tfrel relatorio(rel_);
    relatorio.lblTituloRelEstoque =
        rgTipo->checkedId() == 0 ? "INVENTÁRIO DE ESTOQUE - ABERTURA" : "INVENTÁRIO DE ESTOQUE - FECHAMENTO";
    Visualiza(relatorio.relEstoque);
}

void Tfrel_caixa::PedeEstoqueBobina(int caixa, const std::string& filtro) {
    // The opening or closing choice is sent as the request type: opening gives 6, closing gives 7.
    const int tipo = rgTipo->checkedId() == 0 ? 6 : 7;
    Executa(dm_,
            "insert into prefechamento(tipo, pedido, filtro) values (" + std::to_string(tipo) + ", :caixa, :filtro)",
            {{"caixa", caixa}, {"filtro", filtro}});
    // The request is described on the shared transaction before its commit, with the advice to ask
    // again.
    TGravacaoDe::Registro("O pedido de impressão do estoque do caixa " + std::to_string(caixa), false,
                          "Peça a impressão de novo.")
        .Descreve(dm_.transacao);
    // CommitRetaining commits while keeping the transaction and its open datasets in use.
    dm_.transacao.CommitRetaining();
    Dialogs().ShowMessage("Solicitação enviada para a impressora!");
}

