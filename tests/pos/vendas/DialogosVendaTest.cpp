/*
 * Tests the sales screen's dialogs: waiter choice, item and sale cancellation, client and product
 * search, and the grid layout settings. Each test first stores in acao_ what to do with the dialog
 * the screen opens, casting it to the dialog it expects. It then clicks the screen's button and
 * checks the sale, the data module's queries, rota.ini and the messages that dialogos_ recorded.
 * Confirmation answers are queued on dialogos_ before the click that asks for them.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include "platform/IniFile.h"
#include "pos/vendas/uAjusteVendas.h"
#include "pos/vendas/uCancelamento.h"
#include "pos/comum/uGradeBotoes.h"
#include "pos/vendas/uPesqClientes.h"
#include "pos/vendas/uPesqProdutos.h"
#include "pos/vendas/uSeleGarcon.h"
#include "tests/pos/vendas/VendaFixture.h"

namespace {

using DialogosVenda = VendaFixture;

// Reads the text of one column from every row of the grid, top to bottom. Every row must have an
// item in that column, because each item is dereferenced without a check.
std::vector<std::string> Coluna(QTableWidget* grade, int coluna) {
    std::vector<std::string> valores;
    for (int i = 0; i < grade->rowCount(); ++i) valores.push_back(grade->item(i, coluna)->text().toStdString());
    return valores;
}

// Tile 1 is the second waiter, MARIA, whose code is 2. After the choice the screen shows her name
// on its button and closes qGarcon.
TEST_F(DialogosVenda, WaiterTileSetsTheWaiter) {
    acao_ = [](QDialog& d) {
        auto& dlg = static_cast<TfSeleGarcon&>(d);
        ASSERT_EQ(dlg.gridGarcon->Quantidade(), 2);
        EXPECT_EQ(dlg.gridGarcon->Colunas(), 2);
        EXPECT_EQ(dlg.gridGarcon->Botao(1)->text().toStdString(), "MARIA");
        // The click both chooses the waiter and closes the dialog; the test reads the result only
        // after btnPesqGarconClick returns.
        dlg.gridGarconClick(1);
    };
    venda_->btnPesqGarconClick();
    EXPECT_EQ(venda_->vCodGarcon, 2);
    EXPECT_EQ(venda_->vNomeGarcon, "MARIA");
    EXPECT_EQ(venda_->btnPesqGarcon->text().toStdString(), "MARIA");
    EXPECT_FALSE(dm_->qGarcon.Active());

    // A cancelled dialog leaves the waiter chosen before in place, so vCodGarcon is still 2.
    acao_ = [](QDialog& d) { static_cast<TfSeleGarcon&>(d).btnCancelaClick(); };
    venda_->btnPesqGarconClick();
    EXPECT_EQ(venda_->vCodGarcon, 2);
}

// Three lines are entered, for codes 10, 11 and 30. Item 9 does not exist, so the warning is shown
// and the dialog stays open. The minus button turns 9 into 8. Then 1 plus one gives 2, which
// deletes the second line, the one of code 11, and closes the dialog.
TEST_F(DialogosVenda, CancellationDeletesALineOrTheWholeSale) {
    Digita("10");
    Digita("11");
    Digita("30");
    bool abertoDepois = false;
    acao_ = [&](QDialog& d) {
        auto& dlg = static_cast<TfCancelamento&>(d);
        dlg.edtItem->setText("9");
        dlg.btnExcluirItemClick();
        // Taken right after the failed deletion: a missing item must not close the dialog.
        abertoDepois = dlg.isVisible();
        dlg.btnMenosClick();
        EXPECT_EQ(dlg.edtItem->text().toStdString(), "8");
        dlg.edtItem->setText("1");
        dlg.btnMaisClick();
        dlg.btnExcluirItemClick();
        EXPECT_FALSE(dlg.isVisible());
    };
    venda_->btnCancelarClick();
    EXPECT_TRUE(abertoDepois);
    // at(0) is the warning from the failed deletion, the first message of this test.
    EXPECT_EQ(dialogos_->Shown().at(0).text, "Item não localizado!");
    auto itens = Itens();
    ASSERT_EQ(itens.size(), 2u);
    EXPECT_EQ(itens[0].codprod, 10);
    EXPECT_EQ(itens[1].codprod, 30);
    EXPECT_EQ(venda_->pnlTotal->text().toStdString(), "R$ 95,90");

    // An empty number is refused with the conversion error; nothing changes.
    acao_ = [](QDialog& d) {
        auto& dlg = static_cast<TfCancelamento&>(d);
        dlg.edtItem->setText("");
        dlg.btnExcluirItemClick();
    };
    venda_->btnCancelarClick();
    EXPECT_EQ(Erros().size(), 1u);
    EXPECT_EQ(Itens().size(), 2u);

    // "No" keeps the sale, "Yes" empties it.
    acao_ = [](QDialog& d) { static_cast<TfCancelamento&>(d).btnCancelarVendaClick(); };
    // The answer is queued before the click because the confirmation titled "Exclusão" is asked
    // for inside btnCancelarVendaClick.
    dialogos_->QueueAnswer(DialogResult::No);
    venda_->btnCancelarClick();
    EXPECT_EQ(Itens().size(), 2u);
    EXPECT_EQ(dialogos_->Shown().back().title, "Exclusão");
    dialogos_->QueueAnswer(DialogResult::Yes);
    venda_->btnCancelarClick();
    EXPECT_TRUE(Itens().empty());
    EXPECT_EQ(venda_->pnlTotal->text().toStdString(), "R$ 0,00");
}

// The search must match text with quotes and without the case or accents of the stored names. A
// value that is not a code must be refused without breaking the search. On selection the dialog
// fills the sale's client and restores qClientes.
TEST_F(DialogosVenda, ClientSearchWithQuotesAndAccents) {
    acao_ = [](QDialog& d) {
        auto& dlg = static_cast<TfPesqClientes&>(d);
        // The newest client is shown first.
        EXPECT_EQ(Coluna(dlg.DBGrid1, 1), std::vector<std::string>{"ANA SOUZA"});
        EXPECT_EQ(dlg.pnlTotalReg->text().toStdString(), "Total de Registros Encontrados = 1");
        // The dialog opens on filter 1, the one the "d'áv" search below goes through.
        EXPECT_EQ(dlg.Filtro(), 1);
        dlg.edtValorPesquisa->setText("d'áv");
        dlg.btnLocalizarClick();
        EXPECT_EQ(Coluna(dlg.DBGrid1, 1), std::vector<std::string>{"JOSÉ D'ÁVILA"});
        dlg.SetFiltro(2);
        dlg.edtValorPesquisa->setText("654");
        dlg.btnLocalizarClick();
        EXPECT_EQ(Coluna(dlg.DBGrid1, 1), std::vector<std::string>{"ANA SOUZA"});
        dlg.SetFiltro(0);
        dlg.edtValorPesquisa->setText("5'");
        dlg.btnLocalizarClick();  // not a code: refused, nothing breaks
        // Clicking the value field after the refusal resets it, so the next code search starts
        // from a clean value.
        dlg.edtValorPesquisaClick();
        EXPECT_EQ(dlg.edtValorPesquisa->text().toStdString(), "0");
        dlg.edtValorPesquisa->setText("5");
        dlg.btnLocalizarClick();
        dlg.btnSelecionarClick();
        EXPECT_FALSE(dlg.isVisible());
    };
    venda_->btnPesqCliClick();
    // The one error is the refusal of "5'" under filter 0; the other searches add none.
    EXPECT_EQ(Erros().size(), 1u);
    EXPECT_EQ(venda_->vcodcli, 5);
    EXPECT_EQ(venda_->edtCodCli->text().toStdString(), "5");
    EXPECT_EQ(venda_->lblNomeCli->text().toStdString(), "JOSÉ D'ÁVILA");
    EXPECT_FALSE(dm_->qClientes.Active());
    // After the dialog closes, the client query is closed and its SQL is set back to the full
    // table, whatever filter was used.
    EXPECT_EQ(dm_->qClientes.SQL(), "select * from clientes");
}

// Product 31 is entered first, and the search opens with no rows. Choosing a product already in
// the sale adds to its quantity without a question, so the sale keeps one line with quantity 2 and
// no message is shown.
TEST_F(DialogosVenda, ProductSearchByNameGroupAndCode) {
    Digita("31");
    acao_ = [](QDialog& d) {
        auto& dlg = static_cast<TfPesqProdutos&>(d);
        EXPECT_EQ(dlg.pnlTotalReg->text().toStdString(), "Total de Registros Encontrados = 0");
        dlg.edtValorPesquisa->setText("pao d'agua");  // typed without the accents
        dlg.btnLocalizarClick();
        EXPECT_EQ(Coluna(dlg.DBGrid1, 1), std::vector<std::string>{"PÃO D'ÁGUA"});
        dlg.edtValorPesquisa->setText("pão d'á");
        dlg.btnLocalizarClick();
        EXPECT_EQ(Coluna(dlg.DBGrid1, 1), std::vector<std::string>{"PÃO D'ÁGUA"});
        EXPECT_EQ(dlg.DBGrid1->item(0, 4)->background().color(), QColor(Qt::red));  // no stock
        dlg.SetFiltro(2);
        dlg.edtValorPesquisa->setText("porç");
        dlg.btnLocalizarClick();
        EXPECT_EQ(Coluna(dlg.DBGrid1, 1), (std::vector<std::string>{"PICANHA NA CHAPA KG", "PÃO D'ÁGUA"}));
        // Only products with no stock get a colored cell; the first row of this search keeps no
        // brush.
        EXPECT_EQ(dlg.DBGrid1->item(0, 4)->background().style(), Qt::NoBrush);
        EXPECT_EQ(dlg.DBGrid1->item(0, 3)->text().toStdString(), "89,90");
        dlg.DBGrid1->selectRow(1);
        dlg.btnSelecionarClick();  // already in the list: adds without asking
        EXPECT_FALSE(dlg.isVisible());
    };
    venda_->btnPesqProdClick();
    auto itens = Itens();
    ASSERT_EQ(itens.size(), 1u);
    EXPECT_DOUBLE_EQ(itens[0].quant, 2);
    EXPECT_EQ(dialogos_->Shown().size(), 0u);

    // By code, with the code field's text as the search value.
    venda_->edtcodprod->setText("20");
    // With text in the code field, the dialog opens with that text as the search value, and filter
    // 0 finds product 20.
    acao_ = [](QDialog& d) {
        auto& dlg = static_cast<TfPesqProdutos&>(d);
        EXPECT_EQ(dlg.edtValorPesquisa->text().toStdString(), "20");
        dlg.SetFiltro(0);
        dlg.btnLocalizarClick();
        dlg.btnSelecionarClick();
    };
    venda_->btnPesqProdClick();
    ASSERT_EQ(Itens().size(), 2u);
    EXPECT_EQ(Itens()[1].codprod, 20);
    EXPECT_EQ(Itens()[1].acrescimo, "0.00");  // no complements from the search
}

// When fPesqProdutos already points to a dialog, the button shows that one instead of building a
// new one. Its result is cleared for each showing, so an earlier choice is not reused.
TEST_F(DialogosVenda, TheSearchMadeAtStartUpIsTheOneUsed) {
    TfPesqProdutos mantida;
    fPesqProdutos = &mantida;
    QDialog* aberta = nullptr;
    acao_ = [&](QDialog& d) { aberta = &d; };
    venda_->btnPesqProdClick();
    EXPECT_EQ(aberta, &mantida);
    EXPECT_FALSE(mantida.Resultado()) << "nothing chosen in this showing";
}

// The dialog opens with the grid sizes from rota.ini: 6, 6 and 4. Saving 5 product columns and 2
// group lines writes all four keys and updates dm_->rota. The two grids are resized at once.
TEST_F(DialogosVenda, GridLayoutWritesRotaIniAndResizesTheTiles) {
    acao_ = [](QDialog& d) {
        auto& dlg = static_cast<TfAjusteVendas&>(d);
        EXPECT_EQ(dlg.edtColunasGP->text().toStdString(), "6");
        EXPECT_EQ(dlg.edtLinhasP->text().toStdString(), "6");
        EXPECT_EQ(dlg.edtColunasP->text().toStdString(), "4");
        dlg.edtColunasP->setText("5");
        dlg.edtLinhasGP->setText("2");
        dlg.btnGravarClick();
        EXPECT_FALSE(dlg.isVisible());
    };
    venda_->btnAjustesClick();
    TIniFile rota(Rota());
    EXPECT_EQ(rota.ReadInteger("GRIDPRODUTOS", "COLUNAS", 0), 5);
    EXPECT_EQ(rota.ReadInteger("GRIDPRODUTOS", "LINHAS", 0), 6);
    EXPECT_EQ(rota.ReadInteger("GRIDGRUPOS", "COLUNAS", 0), 6);
    EXPECT_EQ(rota.ReadInteger("GRIDGRUPOS", "LINHAS", 0), 2);
    EXPECT_EQ(dm_->rota.vcGridProd, 5);
    EXPECT_EQ(dm_->rota.vLGridGrupos, 2);
    EXPECT_EQ(venda_->gridProdutos->Colunas(), 5);
    EXPECT_EQ(venda_->gridGrupos->Linhas(), 2);

    // Nothing changed: the file is not written.
    rota.WriteString("GRIDPRODUTOS", "COLUNAS", "05");
    acao_ = [](QDialog& d) { static_cast<TfAjusteVendas&>(d).btnGravarClick(); };
    venda_->btnAjustesClick();
    EXPECT_EQ(rota.ReadString("GRIDPRODUTOS", "COLUNAS", ""), "05");
}

// Sizes the screen cannot show readably are refused with their bounds, the
// dialog stays open and nothing is saved.
TEST_F(DialogosVenda, GridLayoutRefusesSizesOutsideTheScreensBounds) {
    // Each case puts one field just outside its bounds and leaves the others valid. The bounds are
    // 1 to 6 for both group sizes and product lines, and 1 to 5 for product columns. The "999999"
    // case checks a large number too.
    struct Caso {
        const char *colunasGP, *linhasGP, *colunasP, *linhasP, *aviso;
    } casos[] = {
        {"0", "6", "4", "6", "Colunas da grade de grupos: informe um número de 1 a 6."},
        {"7", "6", "4", "6", "Colunas da grade de grupos: informe um número de 1 a 6."},
        {"6", "999999", "4", "6", "Linhas da grade de grupos: informe um número de 1 a 6."},
        {"6", "6", "6", "6", "Colunas da grade de produtos: informe um número de 1 a 5."},
        {"6", "6", "4", "0", "Linhas da grade de produtos: informe um número de 1 a 6."},
    };
    for (const Caso& c : casos) {
        dialogos_->ClearShown();
        bool aberto = false;
        acao_ = [&](QDialog& d) {
            auto& dlg = static_cast<TfAjusteVendas&>(d);
            dlg.edtColunasGP->setText(c.colunasGP);
            dlg.edtLinhasGP->setText(c.linhasGP);
            dlg.edtColunasP->setText(c.colunasP);
            dlg.edtLinhasP->setText(c.linhasP);
            dlg.btnGravarClick();
            aberto = dlg.isVisible();
            // Gravou is false after each refused save, so no case writes anything.
            EXPECT_FALSE(dlg.Gravou());
        };
        venda_->btnAjustesClick();
        EXPECT_TRUE(aberto) << c.aviso;
        ASSERT_FALSE(dialogos_->Shown().empty()) << c.aviso;
        EXPECT_EQ(dialogos_->Shown().back().text, c.aviso);
        EXPECT_EQ(dialogos_->Shown().back().kind, DialogKind::Warning);
    }
    // After all five refusals the data module still holds the starting sizes, 4 product columns
    // and 6 group columns, and the grid is unchanged.
    EXPECT_EQ(dm_->rota.vcGridProd, 4);
    EXPECT_EQ(dm_->rota.vCGridGrupos, 6);
    EXPECT_EQ(venda_->gridProdutos->Colunas(), 4);
}

} // namespace
