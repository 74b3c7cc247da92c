// What the quick sale shows is what the payment asks: lines left open on a
// tab by a payment closed unpaid are told, and shown to the next payment of
// the tab before it asks; a price changed in the products form since a line
// was put on the list is shown before anything is charged.
#include <QToolButton>

#include <string>
#include <vector>

#include "pos/comum/uGradeBotoes.h"
#include "tests/pos/vendas/VendaFixture.h"

namespace {

class VendaCobranca : public VendaFixture {
protected:
    void SetUp() override {
        VendaFixture::SetUp();
        tipoVenda_ = 1;
    }
    void TearDown() override {
        Grava("update produtos set venda = 6.00 where codigo = 10");
        VendaFixture::TearDown();
    }
    std::vector<std::string> Textos() const {
        std::vector<std::string> textos;
        for (const auto& d : dialogos_->Shown()) textos.push_back(d.text);
        return textos;
    }
    // The open lines as another terminal sees them.
    static std::vector<std::string> Comanda() {
        return db_->Rows("select cliente, produto, quantidade, punitario from pedidotemp order by codigo");
    }
    // The payment of the tab as its close-out leaves it: its lines gone into an order.
    static void PagaComanda(int cliente) {
        GravaTodos({"update pedidotemp set cancelamento = 'N' where cliente = " + std::to_string(cliente),
                    "delete from pedidotemp where cliente = " + std::to_string(cliente)});
    }
    std::string Linha(int linha, int coluna) const {
        return venda_->DBGrid1->item(linha, coluna)->text().toStdString();
    }
};

// The first walk-in customer's payment is closed with Esc: the lines stay on
// tab 0 and the cashier is told which. Meanwhile another terminal books a
// burger on tab 0 too. The second customer's sale (a coke) goes to tab 0:
// before the payment asks, the cashier reads what else it charges; paid,
// nothing is left to tell.
TEST_F(VendaCobranca, LinesLeftOpenByAnUnpaidPaymentAreToldAndShownToTheNextPayment) {
    Digita("11");
    Digita("11");
    venda_->btnProcessarClick();
    ASSERT_EQ(recebimentos_, std::vector<int>{0});
    EXPECT_EQ(venda_->pnlTotal->text(), "R$ 0,00");
    EXPECT_EQ(Textos(), (std::vector<std::string>{
                            "A comanda 0 (CONSUMIDOR) continua aberta com 2 x AGUA (R$ 7,00), R$ 7,00 ao todo. Esses "
                            "itens serão cobrados no próximo recebimento desta comanda."}));

    Grava("insert into pedidotemp (cliente, produto, quantidade) values (0, 20, 1)");  // another terminal

    dialogos_->ClearShown();
    size_t mostradosAoPagar = 0;
    recebe_ = [&](int cliente) {
        mostradosAoPagar = dialogos_->Shown().size();
        PagaComanda(cliente);
    };
    Digita("10");
    EXPECT_EQ(venda_->pnlTotal->text(), "R$ 6,00");
    venda_->btnProcessarClick();
    EXPECT_EQ(recebimentos_, (std::vector<int>{0, 0}));
    EXPECT_EQ(Textos(), (std::vector<std::string>{
                            "A comanda 0 (CONSUMIDOR) já tinha itens em aberto, que este recebimento também cobra: "
                            "2 x AGUA (R$ 7,00); 1 x X-BURGUER (R$ 20,00), R$ 27,00 ao todo."}));
    EXPECT_EQ(mostradosAoPagar, 1u) << "told before the payment asks";
    EXPECT_TRUE(Comanda().empty());
}

// A tab with nothing of another sale goes to its payment without a word,
// and one paid leaves nothing to tell.
TEST_F(VendaCobranca, APaidSaleOfItsOwnLinesIsNotTold) {
    recebe_ = PagaComanda;
    venda_->edtCodCli->setText("7");
    Digita("10");
    venda_->btnProcessarClick();
    EXPECT_EQ(recebimentos_, std::vector<int>{7});
    EXPECT_TRUE(dialogos_->Shown().empty()) << dialogos_->Shown()[0].text;
}

// The coke is put on the list at 6,00 (its tile says so); the manager then
// raises it to 7,00 in the products form. F12 stores nothing: the line and
// the tile show 7,00, the cashier is told, and the payment does not open.
// F12 again stores the line at the price shown.
TEST_F(VendaCobranca, APriceChangedWhileOnTheListIsShownBeforeAnythingIsCharged) {
    TocaProduto(1, 10);
    Digita("11");
    ASSERT_EQ(Linha(0, 5), "6,00");
    ASSERT_EQ(venda_->gridProdutos->Botao(Tile(10))->text().toStdString(), "COCA LATA\nR$ 6,00");

    Grava("update produtos set venda = 7.00 where codigo = 10");  // the products form, on another terminal

    venda_->btnProcessarClick();
    EXPECT_EQ(Textos(), (std::vector<std::string>{
                            "O preço mudou no cadastro de produtos: COCA LATA de R$ 6,00 para R$ 7,00. A lista mostra "
                            "agora os novos valores (total R$ 10,50); nada foi gravado. Confira com o cliente e "
                            "processe o pedido de novo (F12)."}));
    EXPECT_TRUE(Erros().empty());
    EXPECT_TRUE(Comanda().empty());
    EXPECT_TRUE(recebimentos_.empty());
    ASSERT_EQ(venda_->DBGrid1->rowCount(), 2) << "the list stays on screen";
    EXPECT_EQ(Linha(0, 4), "7,00");
    EXPECT_EQ(Linha(0, 5), "7,00");
    EXPECT_EQ(Linha(1, 5), "3,50");
    EXPECT_EQ(venda_->pnlTotal->text(), "R$ 10,50");
    EXPECT_EQ(venda_->gridProdutos->Botao(Tile(10))->text().toStdString(), "COCA LATA\nR$ 7,00");

    dialogos_->ClearShown();
    recebe_ = [](int) {};
    venda_->btnProcessarClick();
    EXPECT_EQ(recebimentos_, std::vector<int>{0});
    EXPECT_EQ(Comanda(), (std::vector<std::string>{"0|10|1.000|7.00", "0|11|1.000|3.50"}));
}

} // namespace
