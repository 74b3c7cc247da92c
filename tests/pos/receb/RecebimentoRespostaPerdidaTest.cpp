// The close-out of a tab on a server whose answer to the commit never
// reaches the terminal: the server stored the order, the terminal saw the
// connection break. The cashier is told the loss and its reason, the form
// keeps its payments, and Confirmar again finds the order by its number
// instead of storing it a second time.
#include <QDialog>
#include <QPushButton>

#include <string>
#include <vector>

#include "platform/ui/InputLock.h"
#include "tests/pos/receb/ReceberFixture.h"
#include "tests/support/pos/ComRepasse.h"

namespace {

using RecebimentoRespostaPerdida = ComRepasse<ReceberFixture>;

TEST_F(RecebimentoRespostaPerdida, ACloseOutWhoseAnswerWasLostIsNotStoredAgain) {
    TfRecebimento& r = Abre();
    Paga(1, "70,50");
    CortaQuandoGravado("select count(*) from pedido");
    r.btnConfirmarClick();

    ASSERT_TRUE(repasse_->Cortou());
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_EQ(Mensagens()[0].rfind(
                  "Erro ao Finalizar Recebimento\rConexão com o banco de dados perdida; tentando novamente…", 0),
              0u)
        << Mensagens()[0];
    EXPECT_EQ(dialogos_->Shown()[0].kind, DialogKind::Error);
    const int pedido = r.vPedido;
    const std::vector<std::string> gravado{std::to_string(pedido) + "|10|70.50|70.50"};
    EXPECT_EQ(Linhas("select codigo, cliente, apagar, pago from pedido"), gravado) << "the server committed";
    // The form stays with its payments, unlocked, for Confirmar again.
    EXPECT_NE(r.result(), QDialog::Accepted);
    EXPECT_TRUE(r.btnConfirmar->isEnabled());
    EXPECT_FALSE(InputLock::IsLocked());
    EXPECT_FALSE(r.pnlprocesso->isVisible());

    dialogos_->ClearShown();
    r.btnConfirmarClick();
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{"O recebimento já estava gravado (pedido " +
                                                     std::to_string(pedido) +
                                                     "): a conexão caiu depois de o servidor gravá-lo. Nada foi "
                                                     "gravado em dobro."}));
    EXPECT_EQ(r.vPedido, pedido);
    EXPECT_EQ(r.result(), QDialog::Accepted);
    EXPECT_EQ(Linhas("select codigo, cliente, apagar, pago from pedido"), gravado);
    EXPECT_EQ(Linhas("select forma, valor, pedido from pagcaixa"),
              (std::vector<std::string>{"1|70.50|" + std::to_string(pedido)}));
    EXPECT_EQ(Linhas("select count(*) from itenspedido"), (std::vector<std::string>{"2"}));
    EXPECT_TRUE(Linhas("select codigo from pedidotemp where cliente = 10").empty());
    EXPECT_FALSE(InputLock::IsLocked());
}

// The break comes before the commit: nothing is stored, and Confirmar again
// stores the close-out once, under the order number drawn at the first.
TEST_F(RecebimentoRespostaPerdida, ACloseOutCutBeforeTheCommitIsStoredOnceUnderItsNumber) {
    TfRecebimento& r = Abre();
    Paga(1, "70,50");
    CortaAntesDoCommit();
    r.btnConfirmarClick();
    ASSERT_TRUE(repasse_->Cortou());
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_TRUE(Linhas("select codigo from pedido").empty());
    const int pedido = r.vPedido;
    ASSERT_GT(pedido, 0);

    dialogos_->ClearShown();
    r.btnConfirmarClick();
    EXPECT_TRUE(Mensagens().empty()) << Mensagens()[0];
    EXPECT_EQ(r.vPedido, pedido);
    EXPECT_EQ(Linhas("select codigo, cliente, apagar, pago from pedido"),
              (std::vector<std::string>{std::to_string(pedido) + "|10|70.50|70.50"}));
    EXPECT_EQ(Linhas("select count(*) from pagcaixa"), (std::vector<std::string>{"1"}));
}

// The server stays away after the break: the cashier reads the loss with
// its reason, as at the quick sale, and the form waits with its payment.
TEST_F(RecebimentoRespostaPerdida, ABreakDuringTheCloseOutIsToldWithItsReason) {
    TfRecebimento& r = Abre();
    Paga(1, "70,50");
    CortaAntesDoCommit();
    repasse_->RecusaNovas(true);
    r.btnConfirmarClick();
    repasse_->RecusaNovas(false);
    ASSERT_TRUE(repasse_->Cortou());
    ASSERT_EQ(Mensagens().size(), 1u);
    const std::string perda =
        "Erro ao Finalizar Recebimento\rConexão com o banco de dados perdida; tentando novamente…\n";
    EXPECT_EQ(Mensagens()[0].rfind(perda, 0), 0u) << Mensagens()[0];
    EXPECT_GT(Mensagens()[0].size(), perda.size()) << "the reason on a line of its own";
    EXPECT_TRUE(Linhas("select codigo from pedido").empty());
    EXPECT_NE(r.result(), QDialog::Accepted);
    EXPECT_TRUE(r.btnConfirmar->isEnabled());
}

}  // namespace
