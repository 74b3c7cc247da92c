#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "pos/comum/uGradeBotoes.h"
#include "pos/vendas/uPesqProdutos.h"
#include "pos/vendas/useleComplementos.h"
#include "tests/pos/vendas/VendaFixture.h"

namespace {

constexpr int Quantidade = 106;
constexpr int Valor = 107;

using VendaRapida = VendaFixture;

TEST_F(VendaRapida, ShowingLoadsGroupTilesAndTheLowestGroupsActiveProducts) {
    ASSERT_EQ(venda_->gridGrupos->Quantidade(), 4);
    EXPECT_EQ(venda_->gridGrupos->Botao(0)->text().toStdString(), "TODOS");
    EXPECT_EQ(venda_->gridGrupos->Botao(2)->text().toStdString(), "LANCHES\nC/ Complementos");
    EXPECT_EQ(venda_->gridGrupos->Botao(3)->toolTip().toStdString(), "PORÇÕES");
    // Group 1 (BEBIDAS): active products by short name; the inactive one is left out.
    ASSERT_EQ(venda_->gridProdutos->Quantidade(), 3);
    EXPECT_EQ(venda_->gridProdutos->Botao(0)->text().toStdString(), "AGUA\nR$ 3,50");
    EXPECT_EQ(venda_->gridProdutos->Botao(1)->toolTip().toStdString(), "COCA-COLA LATA 350ML");
    EXPECT_EQ(venda_->gridProdutos->Colunas(), 4);
    EXPECT_EQ(venda_->gridProdutos->Linhas(), 6);
    EXPECT_EQ(venda_->gridGrupos->Colunas(), 6);
    EXPECT_EQ(venda_->vnomecli, "CONSUMIDOR");
    EXPECT_EQ(venda_->vNomeGarcon, "CAIXA");
    EXPECT_EQ(venda_->pnlTotal->text().toStdString(), "R$ 0,00");

    venda_->gridGruposClick(0);  // TODOS
    EXPECT_EQ(venda_->gridProdutos->Quantidade(), 6);
    GravaTodos({"insert into grupos (codigo, nome) values (9, 'VAZIO')"});
    venda_->FormShow();
    venda_->gridGruposClick(TileGrupo(9));
    EXPECT_TRUE(venda_->gridProdutos->isHidden());
    GravaTodos({"delete from grupos where codigo = 9"});
}

TEST_F(VendaRapida, TileAsksBeforeAddingToAnExistingLine) {
    TocaProduto(1, 10);
    ASSERT_EQ(Itens().size(), 1u);
    EXPECT_EQ(venda_->pnlTotal->text().toStdString(), "R$ 6,00");

    dialogos_->QueueAnswer(DialogResult::Yes);
    venda_->gridProdutosClick(Tile(10));
    ASSERT_EQ(Itens().size(), 1u);
    EXPECT_DOUBLE_EQ(Itens()[0].quant, 2);
    EXPECT_EQ(dialogos_->Shown().back().text, "Produto já incluído. Deseja adicionar a quantidade?");
    EXPECT_EQ(dialogos_->Shown().back().title, "Confirmação");

    dialogos_->QueueAnswer(DialogResult::No);
    venda_->gridProdutosClick(Tile(10));
    ASSERT_EQ(Itens().size(), 2u);
    EXPECT_EQ(Itens()[1].item, 2);
    EXPECT_EQ(venda_->pnlTotal->text().toStdString(), "R$ 18,00");
}

TEST_F(VendaRapida, CodeAndBarCodeAddSilentlyAndAMissDoesTheProductSearch) {
    Digita("11");
    Digita("7894900011517");
    Digita("12");  // inactive products are found by code too
    Digita("11");
    auto itens = Itens();
    ASSERT_EQ(itens.size(), 3u);
    EXPECT_EQ(itens[0].codprod, 11);
    EXPECT_DOUBLE_EQ(itens[0].quant, 2);
    EXPECT_EQ(itens[1].codprod, 10);
    EXPECT_EQ(itens[2].codprod, 12);
    EXPECT_EQ(modais_, 0);
    EXPECT_TRUE(venda_->edtcodprod->text().isEmpty());

    // Not a number and no such bar code (longer than any bar code, with a
    // quote): the product search opens with the typed text.
    std::string pesquisado;
    acao_ = [&](QDialog& d) { pesquisado = static_cast<TfPesqProdutos&>(d).edtValorPesquisa->text().toStdString(); };
    Digita("AB'C D'ÁGUA 12345678901234");
    EXPECT_EQ(modais_, 1);
    EXPECT_EQ(pesquisado, "AB'C D'ÁGUA 12345678901234");
    EXPECT_TRUE(Erros().empty());
    EXPECT_EQ(venda_->edtquant->text().toStdString(), "1");
}

// The line list on a 1366-wide screen: every column at least as wide as its
// content, the product's name whole.
TEST_F(VendaRapida, LineListColumnsShowTheirContent) {
    venda_->resize(1366, 650);
    venda_->show();  // showing starts a new list
    Digita("11");
    Digita("7894900011517");
    QApplication::processEvents();
    QAbstractItemView* lista = venda_->DBGrid1;
    ASSERT_EQ(venda_->DBGrid1->rowCount(), 2);
    for (int c = 0; c < venda_->DBGrid1->columnCount(); ++c)
        EXPECT_GE(venda_->DBGrid1->columnWidth(c), lista->sizeHintForColumn(c)) << "column " << c;
    const QString nome = venda_->DBGrid1->item(0, 1)->text();
    EXPECT_GT(venda_->DBGrid1->columnWidth(1), venda_->DBGrid1->fontMetrics().horizontalAdvance(nome)) << nome.toStdString();
    venda_->hide();
}

TEST_F(VendaRapida, WeighedQuantityFromTheQuantityKey) {
    Modo("0,375*", Quantidade);
    EXPECT_EQ(venda_->edtquant->text().toStdString(), "0,375");
    EXPECT_TRUE(venda_->edtcodprod->text().isEmpty());
    Digita("30");
    ASSERT_EQ(Itens().size(), 1u);
    EXPECT_DOUBLE_EQ(Itens()[0].quant, 0.375);
    EXPECT_EQ(venda_->edtquant->text().toStdString(), "1");  // back to one after the line
    EXPECT_EQ(venda_->pnlTotal->text().toStdString(), "R$ 33,71");

    Modo("abc*", Quantidade);
    EXPECT_EQ(dialogos_->Shown().back().text, "Ocorreu um Erro na Conversão da Quantidade!");
    Modo("*", Valor);
    EXPECT_EQ(dialogos_->Shown().back().text, "Ocorreu um erro na conversão do valor!");
    EXPECT_EQ(venda_->vtipo, "Q");
}

// A quantity of zero or less is refused, for a new line and for one already
// in the list, and nothing of it reaches the open lines.
TEST_F(VendaRapida, ZeroOrNegativeQuantityIsRefusedAndNothingIsStored) {
    struct TCaso {
        const char* quantidade;
        bool linhaExistente;
    } casos[] = {{"0", false}, {"-3", false}, {"0", true}, {"-3", true}};
    for (const TCaso& c : casos) {
        SCOPED_TRACE(std::string(c.quantidade) + (c.linhaExistente ? " on an existing line" : " on a new line"));
        venda_->edtCodCli->setText("5");
        if (c.linhaExistente) Digita("10");
        const std::size_t avisos = dialogos_->Shown().size();
        Modo(std::string(c.quantidade) + "*", Quantidade);
        Digita("10");
        ASSERT_GT(dialogos_->Shown().size(), avisos);
        EXPECT_EQ(dialogos_->Shown().back().text, "A quantidade deve ser maior que zero!");
        const auto itens = Itens();
        ASSERT_EQ(itens.size(), c.linhaExistente ? 1u : 0u);
        if (c.linhaExistente) {
            EXPECT_DOUBLE_EQ(itens[0].quant, 1);
        }

        venda_->btnProcessarClick();
        EXPECT_TRUE(Itens().empty());
        for (const auto& l : Linhas()) EXPECT_EQ(l.quantidade, "1.000");
    }
    EXPECT_EQ(Linhas().size(), 2u);
}

// Value mode: the line's quantity is the amount over the unit price (with
// the marked complements), to three places.
TEST_F(VendaRapida, ValueModeGivesTheQuantityOfTheAmount) {
    struct TCaso {
        int grupo, produto;
        std::string valor;
        std::vector<int> complementos;
        double quant;
        std::string acrescimo;
    } casos[] = {
        {1, 10, "12+", {}, 2, "0.00"},
        {1, 11, "10+", {}, 2.857, "0.00"},
        {2, 20, "23+", {1}, 1, "3.00"},
        {2, 20, "51+", {1, 2}, 2, "5.50"},
        {2, 20, "10+", {3}, 0.5, "0.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor + " of product " + std::to_string(c.produto));
        venda_->LimpaItens();
        Modo(c.valor, Valor);
        EXPECT_EQ(venda_->vtipo, "V");
        EXPECT_EQ(venda_->lblTipo->text().toStdString(), "Valor");
        acao_ = [&](QDialog& d) {
            auto& dlg = static_cast<TfseleComplementos&>(d);
            for (int k : c.complementos) dlg.AlternaComplemento(k);
            dlg.btnConfirmarClick();
        };
        TocaProduto(c.grupo, c.produto);
        auto itens = Itens();
        ASSERT_EQ(itens.size(), 1u);
        EXPECT_DOUBLE_EQ(itens[0].quant, c.quant);
        EXPECT_EQ(itens[0].acrescimo, c.acrescimo);
        EXPECT_EQ(venda_->vtipo, "Q");
    }
}

TEST_F(VendaRapida, ValueModeRefusesAProductWithoutPrice) {
    Modo("10+", Valor);
    TocaProduto(1, 13);
    EXPECT_TRUE(Itens().empty());
    ASSERT_EQ(Erros().size(), 1u);
    EXPECT_NE(Erros()[0].find("sem preço"), std::string::npos);
}

TEST_F(VendaRapida, ComplementsDialogMarksUnmarksAndWritesTheNote) {
    venda_->edtquant->setText("2");
    bool aberto = false;
    acao_ = [&](QDialog& d) {
        auto& dlg = static_cast<TfseleComplementos&>(d);
        aberto = true;
        EXPECT_EQ(dlg.tabComplementos.RecordCount(), 3);
        EXPECT_EQ(dlg.lblProduto->text().toStdString(), "X-BURGUER ( R$ 20,00 )");
        EXPECT_EQ(dlg.BotaoDoComplemento(2)->text().toStdString(), "QUEIJO EXTRA\nR$ 2,50");
        EXPECT_DOUBLE_EQ(dlg.vTotal, 40);
        dlg.AlternaComplemento(1);
        dlg.AlternaComplemento(2);
        dlg.AlternaComplemento(2);
        EXPECT_EQ(dlg.vValorComp, Currency::FromString("3"));
        EXPECT_DOUBLE_EQ(dlg.vTotal, 46);
        EXPECT_EQ(dlg.lblTotal->text().toStdString(), "R$ 46,00");
        dlg.edtObs->setText("  bem passado ");
        dlg.btnConfirmarClick();
        EXPECT_FALSE(dlg.isVisible());
    };
    TocaProduto(2, 20);
    ASSERT_TRUE(aberto);
    auto itens = Itens();
    ASSERT_EQ(itens.size(), 1u);
    EXPECT_DOUBLE_EQ(itens[0].quant, 2);
    EXPECT_EQ(itens[0].acrescimo, "3.00");
    EXPECT_EQ(itens[0].obs, "bem passado (BACON)");
    EXPECT_EQ(venda_->pnlTotal->text().toStdString(), "R$ 46,00");

    // Again after "No": a second line through the dialog; "Cancelar" adds nothing.
    dialogos_->QueueAnswer(DialogResult::No);
    acao_ = [](QDialog& d) { static_cast<TfseleComplementos&>(d).btnCancelarClick(); };
    venda_->gridProdutosClick(Tile(20));
    EXPECT_EQ(Itens().size(), 1u);
    EXPECT_EQ(modais_, 2);
}

TEST_F(VendaRapida, SendingWritesOneOpenLinePerItemWithTheValuesTheDatabaseFills) {
    venda_->edtCodCli->setText("5");
    venda_->vCodGarcon = 2;
    venda_->edtMesa->setText("12");
    venda_->btnMaisPessoasClick();
    venda_->btnMaisPessoasClick();
    Modo("1,5*", Quantidade);
    Digita("30");
    acao_ = [](QDialog& d) {
        auto& dlg = static_cast<TfseleComplementos&>(d);
        dlg.AlternaComplemento(2);
        dlg.edtObs->setText("sem sal, 'bem' passado");
        dlg.btnConfirmarClick();
    };
    TocaProduto(2, 20);
    tipoVenda_ = 1;
    venda_->btnProcessarClick();

    EXPECT_TRUE(Erros().empty());
    auto linhas = Linhas();
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].cliente, 5);
    EXPECT_EQ(linhas[0].garcon, 2);
    EXPECT_EQ(linhas[0].produto, 30);
    EXPECT_EQ(linhas[0].quantidade, "1.500");
    EXPECT_EQ(linhas[0].mesa, 12);
    EXPECT_EQ(linhas[0].pessoas, 3);
    EXPECT_EQ(linhas[0].punitario, "89.90");
    EXPECT_EQ(linhas[0].ptotal, "134.85");
    EXPECT_EQ(linhas[0].caixa, 7);
    EXPECT_EQ(linhas[1].produto, 20);
    EXPECT_EQ(linhas[1].acrescimo, "2.50");
    EXPECT_EQ(linhas[1].ptotal, "22.50");
    EXPECT_EQ(linhas[1].obs, "sem sal, 'bem' passado (QUEIJO EXTRA)");
    // The list is emptied and, in quick-sale mode, the tab goes to payment.
    EXPECT_TRUE(Itens().empty());
    EXPECT_EQ(venda_->pnlTotal->text().toStdString(), "R$ 0,00");
    EXPECT_EQ(recebimentos_, std::vector<int>{5});
    EXPECT_EQ(mapas_, 0);

    // The tab now exists: its people count comes back into the field.
    venda_->edtpessoas->setText("1");
    Digita("11");
    tipoVenda_ = 2;
    venda_->btnProcessarClick();
    EXPECT_EQ(Linhas().size(), 3u);
    EXPECT_EQ(Linhas()[2].pessoas, 3);
    EXPECT_EQ(mapas_, 1);
}

// F12 anywhere on the view does what its button "(F12) Processar Pedido" says.
TEST_F(VendaRapida, F12ProcessesTheOrder) {
    venda_->show();  // showing empties the list
    venda_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(venda_.get()));
    venda_->edtCodCli->setText("5");
    Digita("11");
    tipoVenda_ = 1;
    venda_->edtcodprod->setFocus();
    QTest::keyClick(venda_->windowHandle(), Qt::Key_F12);  // as the window system delivers it
    ASSERT_EQ(Linhas().size(), 1u);
    EXPECT_EQ(Linhas()[0].cliente, 5);
    EXPECT_EQ(recebimentos_, std::vector<int>{5});
}

// The prices change in the products form while the quick sale waits behind
// it (on another terminal, then on this one): when the cashier comes back to
// the window, the tiles show the prices in force; a product put out of sale
// meanwhile loses its tile. The view sits in the main window's panel, as the
// program places it, and the form is a window of its own over it.
TEST_F(VendaRapida, TilesShowThePricesInForceWhenTheWindowIsActivatedAgain) {
    QWidget janela;  // the main window
    janela.setWindowTitle("PDV Vantora");
    auto* painel = new QWidget(&janela);
    (new QVBoxLayout(&janela))->addWidget(painel);
    (new QVBoxLayout(painel))->addWidget(venda_.get());
    struct Devolve {  // the fixture owns the view: it leaves the window first
        TfVendaRapida* v;
        ~Devolve() { v->setParent(nullptr); }
    } devolve{venda_.get()};
    janela.show();
    QDialog outra(&janela);  // the products form's window, over the main one
    outra.setWindowTitle("Produtos");
    auto volta = [&] {
        outra.show();
        outra.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&outra));
        outra.close();
        janela.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    };
    auto textos = [&] {
        std::vector<std::string> t;
        for (int i = 0; i < venda_->gridProdutos->Quantidade(); ++i)
            t.push_back(venda_->gridProdutos->Botao(i)->text().toStdString());
        return t;
    };
    ASSERT_NO_FATAL_FAILURE(volta());
    QTest::qWait(20);
    ASSERT_EQ(textos(), (std::vector<std::string>{"AGUA\nR$ 3,50", "COCA LATA\nR$ 6,00", "CORTESIA\nR$ 0,00"}));

    Grava("update produtos set venda = 7.50 where codigo = 10");  // another terminal
    ASSERT_NO_FATAL_FAILURE(volta());
    EXPECT_TRUE(QTest::qWaitFor([&] { return textos()[1] == "COCA LATA\nR$ 7,50"; }, 2000)) << textos()[1];

    {  // this terminal's own products form, on its own transaction
        TDbQuery q(DM->Banco, &DM->transacao);
        q.SetSQL("update produtos set venda = 4.00, ativo = case when codigo = 13 then 'N' else ativo end "
                 "where codigo in (11, 13)");
        q.ExecSQL();
        DM->transacao.CommitRetaining();
    }
    ASSERT_NO_FATAL_FAILURE(volta());
    EXPECT_TRUE(QTest::qWaitFor([&] { return textos().size() == 2; }, 2000));
    EXPECT_EQ(textos(), (std::vector<std::string>{"AGUA\nR$ 4,00", "COCA LATA\nR$ 7,50"}));
    TocaProduto(1, 11);
    EXPECT_EQ(Itens().size(), 1u);
    EXPECT_EQ(venda_->pnlTotal->text(), "R$ 4,00") << "the tile charges what it shows";
    GravaTodos({"update produtos set venda = 6.00 where codigo = 10", "update produtos set venda = 3.50 where codigo = 11",
                "update produtos set venda = 0, ativo = 'S' where codigo = 13"});
}

TEST_F(VendaRapida, AnEmptyListOfAWalkInWithNoTabEndsAtTheOrdersMap) {
    tipoVenda_ = 1;
    venda_->btnProcessarClick();
    EXPECT_TRUE(Linhas().empty());
    EXPECT_EQ(dialogos_->Shown().back().text, "Venda não encontrada! Acessar Mapa de Pedidos!");
    EXPECT_EQ(mapas_, 1);
    EXPECT_TRUE(recebimentos_.empty());
}

TEST_F(VendaRapida, MoreLinesThanOneBlockHoldsAreSentTogether) {
    for (int i = 0; i < 300; ++i) venda_->IncluiItem(10, "COCA LATA", 6, 1, Currency(), "");
    venda_->btnProcessarClick();
    EXPECT_TRUE(Erros().empty());
    EXPECT_EQ(Linhas().size(), 300u);
}

// A line the database refuses (a character Windows-1252 lacks) rolls the
// whole list back, shows why, and keeps every line on screen.
TEST_F(VendaRapida, AFailedSaveKeepsTheLinesAndShowsTheError) {
    Digita("10");
    venda_->IncluiItem(11, "AGUA", 3.5, 1, Currency(), "gelo 日本");
    Digita("30");
    tipoVenda_ = 1;
    venda_->btnProcessarClick();

    ASSERT_EQ(Erros().size(), 1u);
    EXPECT_EQ(Erros()[0].rfind("Erro ao processar pedido.\r", 0), 0u);
    EXPECT_GT(Erros()[0].size(), std::string("Erro ao processar pedido.\r").size());
    EXPECT_TRUE(Linhas().empty());
    EXPECT_EQ(Itens().size(), 3u);
    EXPECT_EQ(venda_->pnlTotal->text().toStdString(), "R$ 99,40");
    EXPECT_TRUE(recebimentos_.empty());
    EXPECT_EQ(mapas_, 0);

    // Mended, the same list goes through.
    venda_->tabItens.SetRecNo(2);
    venda_->tabItens.Edit();
    venda_->tabItens.FieldByName("obs").SetString("gelo");
    venda_->tabItens.Post();
    tipoVenda_ = 2;
    venda_->btnProcessarClick();
    EXPECT_EQ(Linhas().size(), 3u);
}

TEST_F(VendaRapida, ClientFieldFindsTheTab) {
    venda_->edtCodCli->setText("5");
    EXPECT_EQ(venda_->vcodcli, 5);
    EXPECT_EQ(venda_->vnomecli, "JOSÉ D'ÁVILA");
    EXPECT_EQ(venda_->lblNomeCli->text().toStdString(), "JOSÉ D'ÁVILA");
    venda_->edtCodCli->setText("99");
    EXPECT_EQ(venda_->vcodcli, 0);
    EXPECT_EQ(venda_->vnomecli, "CONSUMIDOR");
    EXPECT_EQ(venda_->lblNomeCli->text().toStdString(), "COMANDA 99 NÃO EXISTE") << "the label tells what the field holds";
    EXPECT_EQ(venda_->edtCodCli->styleSheet().toStdString(), "background-color: red;");
    EXPECT_TRUE(dialogos_->Shown().empty()) << "while typing nothing is said";
    venda_->edtCodCli->setText("");
    EXPECT_EQ(venda_->vcodcli, 0);
    venda_->edtCodCliExit();
    EXPECT_EQ(venda_->edtCodCli->text().toStdString(), "0");
    EXPECT_EQ(venda_->lblNomeCli->text().toStdString(), "CONSUMIDOR");
    EXPECT_EQ(venda_->edtCodCli->styleSheet().toStdString(), "background-color: white;") << "the walk-in's tab is no error";
    EXPECT_TRUE(dialogos_->Shown().empty());

    // The tab survives a new showing; the waiter does not (the caption stays).
    venda_->edtCodCli->setText("7");
    venda_->vCodGarcon = 1;
    venda_->btnPesqGarcon->setText("JOAO");
    venda_->FormShow();
    EXPECT_EQ(venda_->vcodcli, 7);
    EXPECT_EQ(venda_->vCodGarcon, 0);
    EXPECT_EQ(venda_->btnPesqGarcon->text().toStdString(), "JOAO");
}

// A tab number no client has is refused, naming it, when the field is left
// and when the order is processed: nothing goes to tab 0 or anywhere else,
// and the lines stay on screen. So is a client another terminal removed
// after the cashier typed it; corrected, the order goes to the tab typed.
TEST_F(VendaRapida, ATabThatDoesNotExistIsRefusedAndTheLinesStay) {
    auto recusa = [](int comanda) {
        return "A comanda " + std::to_string(comanda) +
               " não existe. Informe o número de uma comanda cadastrada (ou 0 para CONSUMIDOR); os itens continuam "
               "na tela.";
    };
    auto textos = [this] {
        std::vector<std::string> t;
        for (const auto& d : dialogos_->Shown()) t.push_back(d.text);
        dialogos_->ClearShown();
        return t;
    };
    tipoVenda_ = 1;
    Digita("10");
    Digita("20");
    venda_->edtCodCli->setText("6");
    venda_->edtCodCliExit();
    EXPECT_EQ(textos(), std::vector<std::string>{recusa(6)});
    EXPECT_EQ(venda_->edtCodCli->text().toStdString(), "6") << "kept for the cashier to correct";
    EXPECT_EQ(venda_->lblNomeCli->text().toStdString(), "COMANDA 6 NÃO EXISTE");
    venda_->btnProcessarClick();
    EXPECT_EQ(textos(), std::vector<std::string>{recusa(6)});
    EXPECT_TRUE(Linhas().empty());
    EXPECT_EQ(Itens().size(), 2u);

    Grava("insert into clientes (codigo, nome, tipo) values (8, 'MESA 8', 1)");
    venda_->edtCodCli->setText("8");
    ASSERT_EQ(venda_->vcodcli, 8);
    Grava("delete from clientes where codigo = 8");  // the back office, on another terminal
    EXPECT_EQ(venda_->lblNomeCli->text().toStdString(), "MESA 8");
    venda_->btnProcessarClick();
    EXPECT_EQ(textos(), std::vector<std::string>{recusa(8)});
    EXPECT_EQ(venda_->lblNomeCli->text().toStdString(), "COMANDA 8 NÃO EXISTE");
    EXPECT_TRUE(Linhas().empty());
    EXPECT_EQ(Itens().size(), 2u);
    EXPECT_TRUE(recebimentos_.empty());
    EXPECT_EQ(mapas_, 0);

    venda_->edtCodCli->setText("5");
    venda_->btnProcessarClick();
    ASSERT_EQ(Linhas().size(), 2u);
    EXPECT_EQ(Linhas()[0].cliente, 5);
    EXPECT_EQ(Linhas()[1].cliente, 5);
    EXPECT_EQ(recebimentos_, std::vector<int>{5});
}

TEST_F(VendaRapida, MinusAndPlusButtons) {
    struct TCaso {
        const char* antes;
        void (TfVendaRapida::*botao)();
        QLineEdit* TfVendaRapida::*campo;
        const char* depois;
    } casos[] = {
        {"1", &TfVendaRapida::btnMenosMesaClick, &TfVendaRapida::edtMesa, "1"},
        {"3", &TfVendaRapida::btnMenosMesaClick, &TfVendaRapida::edtMesa, "2"},
        {"", &TfVendaRapida::btnMaisPessoasClick, &TfVendaRapida::edtpessoas, "1"},
        {"999", &TfVendaRapida::btnMaisPessoasClick, &TfVendaRapida::edtpessoas, "1000"},
        {"1,5", &TfVendaRapida::btnMaisQuantClick, &TfVendaRapida::edtquant, "2,5"},
        {"1,5", &TfVendaRapida::btnMenosQuantClick, &TfVendaRapida::edtquant, "0,5"},
        {"0,5", &TfVendaRapida::btnMenosQuantClick, &TfVendaRapida::edtquant, "0,5"},
    };
    for (const auto& c : casos) {
        QLineEdit* campo = venda_.get()->*c.campo;
        campo->setText(c.antes);
        (venda_.get()->*c.botao)();
        EXPECT_EQ(campo->text().toStdString(), c.depois) << c.antes;
    }
    // 1000 is read back as a thousand when the quantity is used.
    venda_->edtquant->setText("999");
    venda_->btnMaisQuantClick();
    Digita("10");
    EXPECT_DOUBLE_EQ(Itens()[0].quant, 1000);
}

} // namespace

namespace {

// The real keys reach the handlers: numeric-pad "*" on release, Enter on press.
TEST_F(VendaRapida, KeysOfTheCodeField) {
    venda_->edtcodprod->setText("3*");
    QKeyEvent solta(QEvent::KeyRelease, Qt::Key_Asterisk, Qt::KeypadModifier, "*");
    QApplication::sendEvent(venda_->edtcodprod, &solta);
    EXPECT_EQ(venda_->edtquant->text().toStdString(), "3");
    venda_->edtcodprod->setText("11");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(venda_->edtcodprod, &enter);
    ASSERT_EQ(Itens().size(), 1u);
    EXPECT_DOUBLE_EQ(Itens()[0].quant, 3);
}

} // namespace
