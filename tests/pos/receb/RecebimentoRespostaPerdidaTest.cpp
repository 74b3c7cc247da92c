// The close-out of a tab on a server whose answer to the commit never
// reaches the terminal: the server stored the order, the terminal saw the
// connection break. The cashier is told the loss and its reason, the form
// keeps its payments, and Confirmar again finds the order by its number
// instead of storing it a second time.
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/InputLock.h"
#include "tests/pos/receb/ReceberFixture.h"
#include "tests/support/pos/ComRepasse.h"
#include "tests/support/pos/VendaExcluidaOutroTerminal.h"

namespace {

class RecebimentoRespostaPerdida : public ComRepasse<ReceberFixture> {
protected:
    void TearDown() override {
        if (repasse_) Grava("delete from pedido_terminal");
        ComRepasse<ReceberFixture>::TearDown();
    }
    // The form of tab 10 paid in cash, with the receipt asked for the print
    // server, the NFC-e box ticked and a loyalty card: the steps after the
    // close-out are recorded.
    TfRecebimento& AbreComPassosDepois() {
        vrecibo_ = "S";
        TfRecebimento& r = Abre();
        r.ckNFCe->setChecked(true);
        r.edtfidelidade->setText(CartaoLiberado);
        r.EmitirNFCeDoPedido = [this](int pedido, Currency) {
            nfce_.push_back(pedido);
            return true;
        };
        Paga(1, "70,50");
        return r;
    }
    // The steps after the close-out `pedido`, each once: the receipt queued,
    // the NFC-e issued, the consumption sent to the loyalty server.
    void PassosDepoisUmaVez(int pedido) {
        EXPECT_EQ(Linhas("select tipo, pedido from prefechamento"),
                  (std::vector<std::string>{"2|" + std::to_string(pedido)}));
        EXPECT_EQ(nfce_, std::vector<int>{pedido});
        EXPECT_EQ(servidor_->Valor("select count(*) from consumo"), "1");
    }
    // Another terminal, number 2, closes tab 10 into order 900 as its
    // close-out does.
    static void Terminal2FechaComanda10() {
        GravaTodos({
            "insert into pedido (codigo, cliente, total, apagar, pago, troco, caixa) "
            "values (900, 10, 55.00, 70.50, 70.50, 0, 7)",
            "insert into pedido_terminal (pedido, terminal) values (900, 2)",
            "insert into itenspedido (codigo, data, hora, produto, punitario, quantidade, ptotal, garcon, pedido, obs, "
            "lancamento) select 0, data, hora, produto, punitario, quantidade, ptotal, garcon, 900, obs, lancamento "
            "from pedidotemp where cliente = 10",
            "insert into pagcaixa values (1, 70.50, 7, 900, 1)",
            "update pedidotemp set cancelamento = 'N' where cliente = 10",
            "delete from pedidotemp where cliente = 10",
        });
    }
    // The answer of the close-out's commit is lost; `botao` is pressed then.
    void TerminaDepoisDaPerda(const std::function<void(TfRecebimento&)>& botao) {
        TfRecebimento& r = AbreComPassosDepois();
        CortaQuandoGravadoEmDuvida("select count(*) from pedido");
        r.btnConfirmarClick();
        ASSERT_TRUE(repasse_->Cortou());
        ASSERT_TRUE(Linhas("select codigo from pedidotemp where cliente = 10").empty()) << "the server committed";
        // The receipt went in the same commit.
        EXPECT_EQ(Linhas("select count(*) from prefechamento"), (std::vector<std::string>{"1"}));
        EXPECT_TRUE(nfce_.empty());
        dialogos_->ClearShown();
        botao(r);
        ASSERT_EQ(Mensagens().size(), 1u);
        const std::string gravado =
            "O recebimento de R$ 70,50 da comanda 10 já estava gravado (pedido " + std::to_string(r.vPedido) + ")";
        EXPECT_EQ(Mensagens()[0].rfind(gravado, 0), 0u) << Mensagens()[0];
        EXPECT_EQ(r.result(), QDialog::Accepted);
        PassosDepoisUmaVez(r.vPedido);
    }
    // Terminal 2 pays tab 10 (order 900) while this form is open, and bia
    // deletes that sale on terminal 3; an earlier sale of tab 10 with the
    // same lines, deleted yesterday, is there too. Confirmar then tells it
    // and stores and charges nothing.
    void PagaEExcluidaNoOutroTerminal() {
        GravaTodos({
            "update or insert into usuarios (codigo, login, senha) values (2, 'bia', 'x') matching (codigo)",
            "insert into vendaexcluida (codigo, pedido, caixa, dataexc, horaexc, terminal, terminal_venda, cliente, "
            "apagar) values (99999, 800, 7, current_date - 1, '23:59:59', 3, 2, 10, 70.50)",
            "insert into vendaexcluida_itens (venda, produto, quantidade) values (99999, 1, 2)",
            "insert into vendaexcluida_itens (venda, produto, quantidade) values (99999, 2, 1)",
        });
        TfRecebimento& r = Abre();
        Paga(1, "70,50");
        Terminal2FechaComanda10();
        ExcluiNoOutroTerminal(*db_, 900, 2, 3);
        r.btnConfirmarClick();
        EXPECT_EQ(Mensagens(), (std::vector<std::string>{"A comanda 10 já foi paga no terminal 2: pedido 900, R$ 70,50. " +
                                                         ExcluidaNoOutroTerminal(*db_, 900, 3, "bia") +
                                                         " Este recebimento não foi gravado e nada foi cobrado."}));
        EXPECT_TRUE(Linhas("select codigo from pedido").empty());
        EXPECT_TRUE(Linhas("select pedido from pagcaixa").empty());
        EXPECT_TRUE(Linhas("select codigo from itenspedido").empty());
    }
    std::vector<int> nfce_;
};

// The answer is lost and the server answers the question that follows at
// once: the close-out is known stored and finishes as a close-out does.
TEST_F(RecebimentoRespostaPerdida, ACloseOutStoredWhoseAnswerWasLostFinishesOnce) {
    TfRecebimento& r = Abre();
    Paga(1, "70,50");
    CortaQuandoGravado("select count(*) from pedido");
    r.btnConfirmarClick();
    ASSERT_TRUE(repasse_->Cortou());
    EXPECT_TRUE(Mensagens().empty()) << Mensagens()[0];
    EXPECT_EQ(r.result(), QDialog::Accepted);
    EXPECT_EQ(Linhas("select codigo, cliente, apagar, pago from pedido"),
              (std::vector<std::string>{std::to_string(r.vPedido) + "|10|70.50|70.50"}));
    EXPECT_EQ(Linhas("select count(*) from pagcaixa"), (std::vector<std::string>{"1"}));
}

TEST_F(RecebimentoRespostaPerdida, ACloseOutWhoseAnswerWasLostIsNotStoredAgain) {
    TfRecebimento& r = Abre();
    Paga(1, "70,50");
    CortaQuandoGravadoEmDuvida("select count(*) from pedido");
    r.btnConfirmarClick();

    ASSERT_TRUE(repasse_->Cortou());
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_EQ(Mensagens()[0].rfind(
                  "Erro ao Finalizar Recebimento\rConexão com o banco de dados perdida; tentando novamente…", 0),
              0u)
        << Mensagens()[0];
    // What became of it: not known yet, and the form waits for Confirmar.
    EXPECT_NE(Mensagens()[0].find("\rO recebimento de R$ 70,50 da comanda 10 pode ter sido gravado. Os pagamentos "
                                  "continuam na tela"),
              std::string::npos)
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
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{"O recebimento de R$ 70,50 da comanda 10 já estava gravado (pedido " +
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

// The generator is behind the stored orders (a restored database): the
// close-out stores itself under a number past them and says nothing of an
// order already saved; the older orders stay as they were.
TEST_F(RecebimentoRespostaPerdida, AGeneratorBehindTheOrdersDrawsANumberPastThem) {
    GravaTodos({
        "insert into pedido (codigo, cliente, apagar, pago, caixa) values (1, 20, 12.50, 12.50, 7)",
        "insert into pedido (codigo, cliente, apagar, pago, caixa) values (2, 20, 25.00, 30.00, 7)",
        "set generator COD_PEDIDO to 0",
    });
    TfRecebimento& r = Abre();
    Paga(1, "70,50");
    r.btnConfirmarClick();
    EXPECT_TRUE(Mensagens().empty()) << Mensagens()[0];
    EXPECT_EQ(r.vPedido, 3);
    EXPECT_EQ(r.result(), QDialog::Accepted);
    EXPECT_EQ(Linhas("select codigo, cliente, apagar, pago from pedido order by codigo"),
              (std::vector<std::string>{"1|20|12.50|12.50", "2|20|25.00|30.00", "3|10|70.50|70.50"}));
    EXPECT_EQ(Linhas("select forma, valor, pedido from pagcaixa"), (std::vector<std::string>{"1|70.50|3"}));
    EXPECT_TRUE(Linhas("select codigo from pedidotemp where cliente = 10").empty());
}

// Nothing was stored before the break, and meanwhile an order of another tab
// and terminal took the number drawn: the retry does not take it for its
// own, and stores the close-out under a new number.
TEST_F(RecebimentoRespostaPerdida, ARetryTakesOnlyWhatItsFirstAttemptStored) {
    TfRecebimento& r = Abre();
    Paga(1, "70,50");
    CortaAntesDoCommit();
    r.btnConfirmarClick();
    ASSERT_TRUE(repasse_->Cortou());
    const std::string numero = std::to_string(r.vPedido);
    GravaTodos({"insert into pedido (codigo, cliente, apagar, pago, caixa) values (" + numero +
                    ", 20, 10.00, 10.00, 7)",
                "insert into pedido_terminal (pedido, terminal) values (" + numero + ", 2)"});

    dialogos_->ClearShown();
    r.btnConfirmarClick();
    EXPECT_TRUE(Mensagens().empty()) << Mensagens()[0];
    EXPECT_NE(std::to_string(r.vPedido), numero);
    EXPECT_EQ(r.result(), QDialog::Accepted);
    EXPECT_EQ(Linhas("select codigo, cliente, apagar, pago from pedido order by cliente"),
              (std::vector<std::string>{std::to_string(r.vPedido) + "|10|70.50|70.50", numero + "|20|10.00|10.00"}));
    EXPECT_EQ(Linhas("select pedido from pagcaixa"), (std::vector<std::string>{std::to_string(r.vPedido)}));
}

// The receipt asked for only after the lost answer of a close-out stored
// without one: Confirmar finds the order stored and queues the receipt
// then, once.
TEST_F(RecebimentoRespostaPerdida, AReceiptAskedForAfterALossIsQueuedOnce) {
    TfRecebimento& r = Abre();
    Paga(1, "70,50");
    CortaQuandoGravadoEmDuvida("select count(*) from pedido");
    r.btnConfirmarClick();
    ASSERT_TRUE(repasse_->Cortou());
    EXPECT_EQ(Linhas("select count(*) from prefechamento"), (std::vector<std::string>{"0"}));
    r.ckRecibo->setChecked(true);
    dialogos_->ClearShown();
    r.btnConfirmarClick();
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_NE(Mensagens()[0].find("já estava gravado"), std::string::npos) << Mensagens()[0];
    EXPECT_EQ(r.result(), QDialog::Accepted);
    EXPECT_EQ(Linhas("select tipo, pedido from prefechamento"),
              (std::vector<std::string>{"2|" + std::to_string(r.vPedido)}));
    EXPECT_EQ(Linhas("select count(*) from pedido"), (std::vector<std::string>{"1"}));
}

// After the lost answer of a stored close-out, Confirmar again finishes it:
// told once, with the receipt queued, the NFC-e and the loyalty run once.
// Closing the form instead (Cancelar) asks the server first and does the same.
TEST_F(RecebimentoRespostaPerdida, AStoredCloseOutIsFinishedByConfirmar) {
    TerminaDepoisDaPerda([](TfRecebimento& r) { r.btnConfirmarClick(); });
}

TEST_F(RecebimentoRespostaPerdida, AStoredCloseOutIsFinishedByCancelar) {
    TerminaDepoisDaPerda([](TfRecebimento& r) { r.btnCancelarClick(); });
}

// Cancelar after a break before the commit, the server still away: nothing
// can have been stored (the commit was never sent), so the form closes at
// once and the tab stays open with its lines.
TEST_F(RecebimentoRespostaPerdida, CancelarAfterABreakBeforeTheCommitClosesAtOnce) {
    TfRecebimento& r = Abre();
    Paga(1, "70,50");
    CortaAntesDoCommit();
    repasse_->RecusaNovas(true);
    r.btnConfirmarClick();
    ASSERT_TRUE(repasse_->Cortou());
    dialogos_->ClearShown();
    r.setResult(-1);
    r.btnCancelarClick();
    repasse_->RecusaNovas(false);
    EXPECT_TRUE(Mensagens().empty()) << Mensagens()[0];
    EXPECT_EQ(r.result(), QDialog::Rejected);
    EXPECT_TRUE(Linhas("select codigo from pedido").empty());
    EXPECT_EQ(Linhas("select count(*) from pedidotemp where cliente = 10"), (std::vector<std::string>{"2"}));
}

// Terminal 2 paid tab 10 while this one waited after a break before its
// commit: Confirmar again says who and how much, and stores nothing.
TEST_F(RecebimentoRespostaPerdida, ATabPaidOnAnotherTerminalMeanwhileIsTold) {
    TfRecebimento& r = Abre();
    Paga(1, "70,50");
    CortaAntesDoCommit();
    r.btnConfirmarClick();
    ASSERT_TRUE(repasse_->Cortou());
    Terminal2FechaComanda10();

    dialogos_->ClearShown();
    r.btnConfirmarClick();
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{"A comanda 10 já foi paga no terminal 2: pedido 900, R$ 70,50. "
                                                     "Este recebimento não foi gravado."}));
    EXPECT_EQ(Linhas("select codigo, cliente, apagar from pedido"), (std::vector<std::string>{"900|10|70.50"}));
    EXPECT_EQ(Linhas("select pedido, valor from pagcaixa"), (std::vector<std::string>{"900|70.50"}));
    EXPECT_EQ(Linhas("select count(*) from itenspedido"), (std::vector<std::string>{"2"}));
}

// The tab's lines carry their booking identity (the quick sale's): the
// deleted sale is found by it.
TEST_F(RecebimentoRespostaPerdida, ATabPaidAndDeletedOnAnotherTerminalMeanwhileIsToldByTheLinesIdentity) {
    Grava("update pedidotemp set lancamento = 'L' || codigo where cliente = 10");
    PagaEExcluidaNoOutroTerminal();
}

// Lines without an identity (the waiters' app): the deleted sale of the tab
// that holds their product and quantity and was deleted after they were
// launched, not the earlier one.
TEST_F(RecebimentoRespostaPerdida, ATabPaidAndDeletedOnAnotherTerminalMeanwhileIsToldByTheTabAndTime) {
    PagaEExcluidaNoOutroTerminal();
}

}  // namespace
