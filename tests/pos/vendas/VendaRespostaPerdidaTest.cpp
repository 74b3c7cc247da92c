// The quick sale on a server whose answer to the commit never reaches the
// terminal: the server stored the lines, the terminal saw the connection
// break. Processed again, the lines are found by their identities and not
// booked a second time.
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>

#include <string>
#include <vector>

#include "tests/pos/vendas/VendaFixture.h"
#include "tests/support/pos/ComRepasse.h"

namespace {

const std::string Perdida = "Erro ao processar pedido\rConexão com o banco de dados perdida; tentando novamente…";

class VendaRespostaPerdida : public ComRepasse<VendaFixture> {
protected:
    // The open lines as another terminal sees them.
    static std::vector<std::string> Comanda() {
        return db_->Rows("select cliente, produto, quantidade from pedidotemp order by codigo");
    }
};

TEST_F(VendaRespostaPerdida, ASaveWhoseAnswerWasLostIsNotBookedAgain) {
    tipoVenda_ = 1;
    venda_->edtCodCli->setText("5");
    Digita("10");
    Digita("20");
    CortaQuandoGravado("select count(*) from pedidotemp");
    venda_->btnProcessarClick();

    ASSERT_TRUE(repasse_->Cortou());
    ASSERT_EQ(Erros().size(), 1u);
    EXPECT_EQ(Erros()[0].rfind(Perdida, 0), 0u) << Erros()[0];
    const std::vector<std::string> gravada{"5|10|1.000", "5|20|1.000"};
    EXPECT_EQ(Comanda(), gravada) << "the server committed";
    EXPECT_EQ(Itens().size(), 2u) << "the terminal does not know it: the lines stay";
    EXPECT_TRUE(recebimentos_.empty());

    dialogos_->ClearShown();
    venda_->btnProcessarClick();
    EXPECT_EQ(Comanda(), gravada);
    EXPECT_TRUE(Erros().empty()) << Erros()[0];
    ASSERT_EQ(dialogos_->Shown().size(), 1u);
    EXPECT_EQ(dialogos_->Shown()[0].text,
              "O pedido já estava gravado: a conexão caiu depois de o servidor gravá-lo. Nada foi lançado em dobro.");
    EXPECT_TRUE(Itens().empty());
    EXPECT_EQ(recebimentos_, std::vector<int>{5}) << "the tab goes on to its payment";
}

// After the lost answer the cashier adds to the order: more of a line sent
// goes to a line of its own, and only what was not stored is booked.
TEST_F(VendaRespostaPerdida, WhatIsAddedAfterTheLostAnswerIsBookedAlone) {
    tipoVenda_ = 2;
    venda_->edtCodCli->setText("7");
    Digita("10");
    CortaQuandoGravado("select count(*) from pedidotemp");
    venda_->btnProcessarClick();
    ASSERT_TRUE(repasse_->Cortou());
    ASSERT_EQ(Erros().size(), 1u);

    Digita("10");
    Digita("11");
    ASSERT_EQ(Itens().size(), 3u);
    dialogos_->ClearShown();
    venda_->btnProcessarClick();
    EXPECT_EQ(Comanda(), (std::vector<std::string>{"7|10|1.000", "7|10|1.000", "7|11|1.000"}));
    ASSERT_EQ(dialogos_->Shown().size(), 1u);
    EXPECT_EQ(dialogos_->Shown()[0].text,
              "Parte do pedido já estava gravada: a conexão caiu depois de o servidor gravá-la. Foram lançados só os "
              "itens que faltavam; nada foi lançado em dobro.");
    EXPECT_TRUE(Itens().empty());
}

// Leaving the tab's field while the server is away tells the loss with its
// reason, never that the value typed is wrong.
TEST_F(VendaRespostaPerdida, LeavingTheTabFieldWithTheServerAwayTellsTheLoss) {
    repasse_->RecusaNovas(true);
    repasse_->CortaQuando([] { return true; });
    venda_->edtCodCli->setText("5");  // looked up while typed: a failure waits for the next change
    QFocusEvent saida(QEvent::FocusOut);
    QApplication::sendEvent(venda_->edtCodCli, &saida);
    ASSERT_EQ(Erros().size(), 1u);
    EXPECT_NE(Erros()[0].find("Conexão com o banco de dados perdida"), std::string::npos) << Erros()[0];
    for (const auto& d : dialogos_->Shown()) EXPECT_NE(d.text, "Verifique o valor informado!");
}

}  // namespace
