// The quick sale ("Processar") whose link to the server goes silent (no
// FIN, no RST: the server keeps the terminal's connection) just before its
// commit and just after it, in a network namespace of the test's own. The
// cashier is told within seconds and the lines stay on the screen; every
// other action acts once the network is back; "Processar" again books the
// lines once; another terminal's write to them and the register's closing
// go through.
#include <string>
#include <vector>

#include "tests/pos/vendas/VendaFixture.h"
#include "tests/support/EsperaQue.h"
#include "tests/support/pos/ComLigacaoCalada.h"

namespace {

const char* const Lancadas = "select count(*) from pedidotemp where cliente = 5";
// The connections of the terminal the server holds.
const char* const DoTerminal = "select count(*) from mon$attachments where mon$remote_process containing '[pdv '";

class VendaCalada : public ComLigacaoCalada<VendaFixture> {
protected:
    void TearDown() override {
        if (!NaCopia()) Grava("update caixa set sit = 'A' where codigo = 7");
        ComLigacaoCalada<VendaFixture>::TearDown();
    }
    // A line of tab 5 processed with the link going silent at its commit:
    // the cashier is told of the loss.
    void PerdeAVenda() {
        tipoVenda_ = 1;
        venda_->edtCodCli->setText("5");
        Digita("10");
        CalaNoCommit(Lancadas);
        venda_->btnProcessarClick();
        ASSERT_TRUE(repasse_->Cortou());
        ASSERT_FALSE(Erros().empty()) << "the cashier is told";
    }
};

TEST_P(VendaCalada, ToldWithinSecondsThenBookedOnceAndNothingElseWaits) {
    if (NaCopia()) return;
    tipoVenda_ = 1;
    venda_->edtCodCli->setText("5");
    Digita("10");
    Digita("20");
    dialogos_->ClearShown();
    CalaNoCommit(Lancadas);
    const auto dito = Cronometra([&] { venda_->btnProcessarClick(); });
    ASSERT_TRUE(repasse_->Cortou());
    EXPECT_LT(dito, 2 * TempoConexao + Folga);
    EXPECT_FALSE(Erros().empty()) << "the cashier is told";
    EXPECT_EQ(Itens().size(), 2u) << "the lines stay on the screen";
    EXPECT_TRUE(recebimentos_.empty());

    VoltaEOutraAcaoAge();

    venda_->btnProcessarClick();
    EXPECT_EQ(db_->Rows("select cliente, produto, quantidade from pedidotemp order by codigo"),
              (std::vector<std::string>{"5|10|1.000", "5|20|1.000"}))
        << dialogos_->ShownTexts();
    EXPECT_TRUE(Itens().empty());
    EXPECT_EQ(recebimentos_, std::vector<int>{5});
    EXPECT_FALSE(dialogos_->Showed("Conexão com o banco de dados perdida")) << dialogos_->ShownTexts();
    EXPECT_TRUE(OutroGrava("update pedidotemp set quantidade = 2 where cliente = 5"));
    EXPECT_TRUE(OutroGrava("update caixa set sit = 'F' where codigo = 7"));
}

// The cashier, told of the loss, closes the program while the server still
// holds the lost connection (the network back, nothing asked of it since):
// the program ends that connection as it closes, rather than leave it, with
// whatever its transaction held, for the system to give up.
TEST_P(VendaCalada, AProgramClosedAfterTheLossEndsTheConnectionItLost) {
    if (NaCopia()) return;
    ASSERT_NO_FATAL_FAILURE(PerdeAVenda());
    LigaRede(true);
    ASSERT_EQ(Consulta(DoTerminal, "0"), "1") << "the server still holds the lost connection";

    venda_.reset();
    dm_.reset();
    EXPECT_TRUE(EsperaQue([&] { return Consulta(DoTerminal, "0") == "0"; }, Folga));
    EXPECT_EQ(Consulta(Lancadas, "0"), DepoisDoCommit() ? "1" : "0");
    dm_ = std::make_unique<TDM>(pasta_);
}

// The cashier, told of the loss, closes the program while the server is
// still out of reach: the program does not hang on it (it gives up ending
// the lost connection within its connection time), and the terminal's next
// start ends that connection once the server answers. Closed again while
// idle with the server away, it ends as soon.
TEST_P(VendaCalada, AProgramClosedWhileTheServerIsAwayEndsWithinItsConnectionTime) {
    if (NaCopia()) return;
    ASSERT_NO_FATAL_FAILURE(PerdeAVenda());

    venda_.reset();
    EXPECT_LT(Cronometra([&] { dm_.reset(); }), TempoConexao + Folga) << "closed after the loss";
    LigaRede(true);
    dm_ = std::make_unique<TDM>(pasta_);
    EXPECT_TRUE(EsperaQue([&] { return Consulta(DoTerminal, "0") == "1"; }, Folga)) << "only the new start's";
    EXPECT_EQ(Consulta(Lancadas, "0"), DepoisDoCommit() ? "1" : "0");

    LigaRede(false);
    EXPECT_LT(Cronometra([&] { dm_.reset(); }), TempoConexao + Folga) << "closed idle";
    LigaRede(true);
    dm_ = std::make_unique<TDM>(pasta_);
}

// Silent just before the commit reached the server, and just after.
INSTANTIATE_TEST_SUITE_P(Venda, VendaCalada, ::testing::Values(false, true));

}  // namespace
