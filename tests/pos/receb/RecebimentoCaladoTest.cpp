// The close-out of a tab ("Confirmar") whose link to the server goes silent
// (no FIN, no RST: the server keeps the terminal's connection) just before
// its commit and just after it, in a network namespace of the test's own.
// The cashier is told within seconds, with the tab and the amount, and the
// form stays with its payments; every other action acts once the network is
// back; "Confirmar" again stores the close-out once; another terminal's
// write to the order and the register's closing go through.
#include <QDialog>
#include <QPushButton>

#include <string>
#include <vector>

#include "tests/pos/receb/ReceberFixture.h"
#include "tests/support/pos/ComLigacaoCalada.h"

namespace {

class RecebimentoCalado : public ComLigacaoCalada<ReceberFixture> {
protected:
    void TearDown() override {
        if (!NaCopia()) GravaTodos({"update caixa set sit = 'A' where codigo = 7", "delete from pedido_terminal"});
        ComLigacaoCalada<ReceberFixture>::TearDown();
    }
};

TEST_P(RecebimentoCalado, ToldWithinSecondsThenStoredOnceAndNothingElseWaits) {
    if (NaCopia()) return;
    TfRecebimento& r = Abre();
    Paga(1, "70,50");
    dialogos_->ClearShown();
    CalaNoCommit("select count(*) from pedido");
    const auto dito = Cronometra([&] { r.btnConfirmarClick(); });
    ASSERT_TRUE(repasse_->Cortou());
    EXPECT_LT(dito, 2 * TempoConexao + Folga);
    ASSERT_FALSE(Mensagens().empty());
    EXPECT_NE(Mensagens().back().find("R$ 70,50 da comanda 10"), std::string::npos) << dialogos_->ShownTexts();
    // The form stays with its payment for "Confirmar" again.
    EXPECT_NE(r.result(), QDialog::Accepted);
    EXPECT_TRUE(r.btnConfirmar->isEnabled());

    VoltaEOutraAcaoAge();
    EXPECT_EQ(Linhas("select count(*) from pedidotemp where cliente = 10"),
              (std::vector<std::string>{DepoisDoCommit() ? "0" : "2"}));

    r.btnConfirmarClick();
    const std::string pedido = std::to_string(r.vPedido);
    EXPECT_EQ(Linhas("select codigo, cliente, apagar, pago from pedido"),
              (std::vector<std::string>{pedido + "|10|70.50|70.50"}))
        << dialogos_->ShownTexts();
    EXPECT_EQ(Linhas("select forma, valor, pedido from pagcaixa"), (std::vector<std::string>{"1|70.50|" + pedido}));
    EXPECT_EQ(Linhas("select count(*) from itenspedido"), (std::vector<std::string>{"2"}));
    EXPECT_EQ(r.result(), QDialog::Accepted);
    if (DepoisDoCommit()) {
        EXPECT_TRUE(dialogos_->Showed("O recebimento de R$ 70,50 da comanda 10 já estava gravado (pedido " + pedido +
                                      ")"))
            << dialogos_->ShownTexts();
    }
    EXPECT_FALSE(dialogos_->Showed("Conexão com o banco de dados perdida")) << dialogos_->ShownTexts();
    EXPECT_TRUE(OutroGrava("update pedido set pago = pago where codigo = " + pedido));
    EXPECT_TRUE(OutroGrava("update caixa set sit = 'F' where codigo = 7"));
}

// Silent just before the commit reached the server, and just after.
INSTANTIATE_TEST_SUITE_P(Recebimento, RecebimentoCalado, ::testing::Values(false, true));

}  // namespace
