// The quick sale on a server whose answer to the commit never reaches the
// terminal: the server stored the lines, the terminal saw the connection
// break. Processed again, the lines are found by their identities and not
// booked a second time.
#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

#include "platform/FormatBR.h"
#include "pos/comum/uSenhaMaster.h"
#include "pos/vendas/uCancelamento.h"
#include "tests/pos/vendas/VendaFixture.h"
#include "tests/support/pos/ComRepasse.h"

namespace {

const std::string Perdida = "Erro ao processar pedido.\rConexão com o banco de dados perdida; tentando novamente…";

class VendaRespostaPerdida : public ComRepasse<VendaFixture> {
protected:
    void TearDown() override {
        if (repasse_)
            GravaTodos({"delete from pedidoscanc", "delete from itenspedido", "delete from pedido",
                        "delete from vendaexcluida_itens", "delete from vendaexcluida_pag", "delete from vendaexcluida"});
        ComRepasse<VendaFixture>::TearDown();
    }
    // The open lines as another terminal sees them.
    static std::vector<std::string> Comanda() {
        return db_->Rows("select cliente, produto, quantidade from pedidotemp order by codigo");
    }
    // Tab 5 has a line of its own, the customer's, written by another
    // terminal; the cashier sends cokes and a burger to tab 5 and the answer
    // of the commit is lost.
    void PerdeRespostaNaComanda5() {
        Grava("insert into pedidotemp (cliente, produto, quantidade) values (5, 11, 2)");
        venda_->edtCodCli->setText("5");
        Digita("10");
        Digita("20");
        CortaQuandoGravadoEmDuvida("select count(*) from pedidotemp where lancamento is not null");
        venda_->btnProcessarClick();
        ASSERT_TRUE(repasse_->Cortou());
        ASSERT_EQ(Comanda(), (std::vector<std::string>{"5|11|2.000", "5|10|1.000", "5|20|1.000"}));
        ASSERT_EQ(Itens().size(), 2u);
        dialogos_->ClearShown();
    }
    // Another terminal closes tab 5 into order 900, as its close-out does.
    static void OutroTerminalFechaComanda5() {
        GravaTodos({
            "insert into pedido (codigo, cliente, apagar, pago, caixa) values (900, 5, 39.00, 39.00, 7)",
            "insert into itenspedido (codigo, data, hora, produto, punitario, quantidade, ptotal, pedido, "
            "lancamento) select 0, data, hora, produto, punitario, quantidade, ptotal, 900, lancamento from "
            "pedidotemp where cliente = 5",
            "update pedidotemp set cancelamento = 'N' where cliente = 5",
            "delete from pedidotemp where cliente = 5",
        });
    }
    // Another terminal receives tab `cliente` into order `pedido` (19,80
    // in cash), and the manager deletes that sale on terminal 2 with
    // "Excluir Venda", as the register consultation does.
    static void OutroTerminalRecebeEMariaExclui(int cliente, int pedido) {
        const std::string c = std::to_string(cliente), p = std::to_string(pedido);
        GravaTodos({
            "update or insert into usuarios (codigo, login, senha) values (3, 'MARIA', 'x') matching (codigo)",
            "insert into pedido (codigo, cliente, apagar, pago, caixa) values (" + p + ", " + c + ", 26.00, 26.00, 7)",
            "insert into itenspedido (codigo, data, hora, produto, punitario, quantidade, ptotal, pedido, "
            "lancamento) select 0, data, hora, produto, punitario, quantidade, ptotal, " + p + ", lancamento from "
            "pedidotemp where cliente = " + c,
            "insert into pagcaixa (forma, valor, caixa, pedido, usuario) values (1, 26.00, 7, " + p + ", 1)",
            "update pedidotemp set cancelamento = 'N' where cliente = " + c,
            "delete from pedidotemp where cliente = " + c,
        });
        GravaTodos({
            "execute procedure registra_venda_excluida(" + p + ", 3, 2)",
            "delete from prefechamento where tipo = 2 and pedido = " + p,
            "delete from itenspedido where pedido = " + p,
            "delete from pagcaixa where pedido = " + p,
            "delete from pedido where codigo = " + p,
        });
    }
    // "… foram recebidos na venda 900, que foi excluída no terminal 2 por
    // MARIA em <when the server recorded it> depois do envio, …"
    static std::string Excluida(int pedido) {
        auto c = db_->Connect();
        TDbQuery q(*c);
        q.SetSQL("select dataexc, horaexc from vendaexcluida where pedido = :pedido");
        q.ParamByName("pedido").SetInteger(pedido);
        q.Open();
        return " na venda " + std::to_string(pedido) + ", que foi excluída no terminal 2 por MARIA em " +
               FormatBR::Data(q.FieldByName("dataexc").AsDateTime()) + " às " +
               FormatBR::Hora(q.FieldByName("horaexc").AsDateTime()) + " depois do envio, ";
    }
    // The manager on terminal 2 cancels, at the orders map, the open lines
    // `onde` picks ("Cancelar Item" with the supervisor password).
    static void MariaCancelaNoTerminal2(const std::string& onde) {
        Grava("execute block as declare x integer; begin "
              "x = rdb$set_context('USER_SESSION', 'TERMINAL', '2'); "
              "x = rdb$set_context('USER_SESSION', 'OPERADOR', 'MARIA'); "
              "delete from pedidotemp where " + onde + "; end");
    }
    // "O item 2 (X-BURGUER) foi cancelado ... por MARIA em <when the server
    // recorded it> depois do envio e não foi lançado de novo."
    static std::string Cancelado(int item, const std::string& cupom, const std::string& onde = "") {
        auto c = db_->Connect();
        TDbQuery q(*c);
        q.SetSQL("select datacanc, horacanc from pedidoscanc where produto = (select codigo from produtos where "
                 "cupom = :cupom)");
        q.ParamByName("cupom").SetString(cupom);
        q.Open();
        return " O item " + std::to_string(item) + " (" + cupom + ") foi cancelado" + onde + " no terminal 2 por " +
               "MARIA em " + FormatBR::Data(q.FieldByName("datacanc").AsDateTime()) + " às " +
               FormatBR::Hora(q.FieldByName("horacanc").AsDateTime()) +
               " depois do envio e não foi lançado de novo.";
    }
    // The cancellation dialog answers with "Cancelar Venda" (or "Excluir
    // Item" of `item`), and the supervisor password dialog with `senha`.
    void CancelaNaTela(int item = 0, const std::string& senha = "CHEFE") {
        senhaPedida_ = false;
        acao_ = [this, item, senha](QDialog& d) {
            if (auto* s = dynamic_cast<TfSenhaMaster*>(&d)) {
                senhaPedida_ = true;
                s->edtSenha->setText(QString::fromStdString(senha));
                s->btnConfirmarClick();
                return;
            }
            auto& c = dynamic_cast<TfCancelamento&>(d);
            if (item == 0) {
                c.btnCancelarVendaClick();
                return;
            }
            c.edtItem->setText(QString::number(item));
            c.btnExcluirItemClick();
        };
        venda_->btnCancelarClick();
    }
    std::vector<std::string> Textos() const {
        std::vector<std::string> textos;
        for (const auto& d : dialogos_->Shown()) textos.push_back(d.text);
        return textos;
    }
    bool senhaPedida_ = false;
};

// The answer is lost and the server answers the question that follows at
// once: the sale is known stored and goes on to its payment, booked once.
TEST_F(VendaRespostaPerdida, ASaveStoredWhoseAnswerWasLostGoesOnAsSaved) {
    tipoVenda_ = 1;
    venda_->edtCodCli->setText("5");
    Digita("10");
    Digita("20");
    CortaQuandoGravado("select count(*) from pedidotemp");
    venda_->btnProcessarClick();
    ASSERT_TRUE(repasse_->Cortou());
    EXPECT_TRUE(Erros().empty()) << Erros()[0];
    EXPECT_EQ(Comanda(), (std::vector<std::string>{"5|10|1.000", "5|20|1.000"}));
    EXPECT_TRUE(Itens().empty());
    EXPECT_EQ(recebimentos_, std::vector<int>{5});
}

TEST_F(VendaRespostaPerdida, ASaveWhoseAnswerWasLostIsNotBookedAgain) {
    tipoVenda_ = 1;
    venda_->edtCodCli->setText("5");
    Digita("10");
    Digita("20");
    CortaQuandoGravadoEmDuvida("select count(*) from pedidotemp");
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
    ASSERT_EQ(dialogos_->Shown().size(), 2u);
    EXPECT_EQ(dialogos_->Shown()[0].text,
              "O pedido já estava gravado: a conexão caiu depois de o servidor gravá-lo. Nada foi lançado em dobro.");
    EXPECT_TRUE(Itens().empty());
    EXPECT_EQ(recebimentos_, std::vector<int>{5}) << "the tab goes on to its payment";
    EXPECT_EQ(dialogos_->Shown()[1].text.rfind("A comanda 5 (JOSÉ D'ÁVILA) continua aberta com 1 x COCA LATA", 0), 0u)
        << "the payment (here one that never pays) closed without paying: " << dialogos_->Shown()[1].text;
}

// After the lost answer the cashier adds to the order: more of a line sent
// goes to a line of its own, and only what was not stored is booked.
TEST_F(VendaRespostaPerdida, WhatIsAddedAfterTheLostAnswerIsBookedAlone) {
    tipoVenda_ = 2;
    venda_->edtCodCli->setText("7");
    Digita("10");
    CortaQuandoGravadoEmDuvida("select count(*) from pedidotemp");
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

// The cashier corrects the tab from 5 to 7 after the lost answer and adds
// water: the stored lines move to tab 7, and tab 5 keeps only its own line.
TEST_F(VendaRespostaPerdida, ARetryOnAnotherTabMovesTheStoredLinesThere) {
    PerdeRespostaNaComanda5();
    venda_->edtCodCli->setText("7");
    Digita("11");
    venda_->btnProcessarClick();
    EXPECT_EQ(Comanda(), (std::vector<std::string>{"5|11|2.000", "7|10|1.000", "7|20|1.000", "7|11|1.000"}));
    EXPECT_EQ(Textos(), (std::vector<std::string>{
                            "Parte do pedido já estava gravada: a conexão caiu depois de o servidor gravá-la. Os "
                            "itens 1 e 2, gravados na comanda 5, foram passados para a comanda 7. Foram lançados só "
                            "os itens que faltavam; nada foi lançado em dobro."}));
    EXPECT_TRUE(Itens().empty());
    EXPECT_EQ(Consulta("select count(*) from pedidoscanc"), "0") << "moved, not cancelled";
}

// Between the lost answer and the retry, someone at the orders map moves
// the coke stored on tab 5 to tab 9 ("Unir Consumo" of one line, or of the
// whole tab): the retry, now on tab 7, moves only what is still where its
// own send put it (the burger), leaves the coke on tab 9 and says where it
// is; nothing is booked twice, and tab 5's own line is not touched.
TEST_F(VendaRespostaPerdida, LinesSomeoneMovedSinceStayWhereTheyWereMovedAndAreTold) {
    tipoVenda_ = 2;
    PerdeRespostaNaComanda5();
    Grava("update pedidotemp set cliente = 9 where cliente = 5 and produto = 10");  // the map, on another terminal
    venda_->edtCodCli->setText("7");
    venda_->btnProcessarClick();
    EXPECT_EQ(Comanda(), (std::vector<std::string>{"5|11|2.000", "9|10|1.000", "7|20|1.000"}));
    EXPECT_EQ(Textos(), (std::vector<std::string>{
                            "O pedido já estava gravado: a conexão caiu depois de o servidor gravá-lo. O item 2, "
                            "gravado na comanda 5, foi passado para a comanda 7. O item 1 está na comanda 9: foi "
                            "passado para lá depois do envio e ficou lá, sem ser lançado de novo. Nada foi lançado "
                            "em dobro."}));
    EXPECT_TRUE(Itens().empty());
    EXPECT_EQ(Consulta("select count(*) from pedidoscanc"), "0");
}

// The whole tab 5 is joined into tab 9 before a retry on the same tab 5:
// the lines stay on tab 9, told; nothing comes back to tab 5.
TEST_F(VendaRespostaPerdida, ARetryOnTheSameTabDoesNotUndoAJoinOfTabs) {
    tipoVenda_ = 2;
    PerdeRespostaNaComanda5();
    Grava("update pedidotemp set cliente = 9 where cliente = 5");
    venda_->btnProcessarClick();
    EXPECT_EQ(Comanda(), (std::vector<std::string>{"9|11|2.000", "9|10|1.000", "9|20|1.000"}));
    EXPECT_EQ(Textos(), (std::vector<std::string>{
                            "O pedido já estava gravado: a conexão caiu depois de o servidor gravá-lo. Os itens 1 e "
                            "2 estão na comanda 9: foram passados para lá depois do envio e ficaram lá, sem serem "
                            "lançados de novo. Nada foi lançado em dobro."}));
}

// Another terminal closed tab 5 (its customer paid the lines) before the
// cashier, now on tab 7, processes again: they are not booked a second time.
TEST_F(VendaRespostaPerdida, LinesAlreadyClosedInAnOrderAreToldAndNotBookedAgain) {
    PerdeRespostaNaComanda5();
    OutroTerminalFechaComanda5();
    venda_->edtCodCli->setText("7");
    venda_->btnProcessarClick();
    EXPECT_TRUE(Comanda().empty());
    EXPECT_EQ(Textos(), (std::vector<std::string>{
                            "O pedido já estava gravado: a conexão caiu depois de o servidor gravá-lo. Os itens 1 e "
                            "2, gravados na comanda 5, já foram fechados no pedido 900 e não foram lançados de novo. "
                            "Nada foi lançado em dobro."}));
}

const std::string JaGravado = "O pedido já estava gravado: a conexão caiu depois de o servidor gravá-lo.";
const std::string UmNovo = " Se o cliente ainda quer o item, lance-o de novo como um item novo.";
const std::string NadaEmDobro = " Nada foi lançado em dobro.";

// Between the lost answer and the retry the manager cancels the burger on
// tab 5 at the orders map of terminal 2: the retry does not book it again,
// says which line, where, by whom and when, and the tab is charged only for
// the rest; the closing counts the burger once, as a cancellation.
TEST_F(VendaRespostaPerdida, ALineCancelledSinceTheSendIsNotBookedAgainAndIsTold) {
    tipoVenda_ = 1;
    PerdeRespostaNaComanda5();
    MariaCancelaNoTerminal2("cliente = 5 and produto = 20");
    venda_->btnProcessarClick();
    EXPECT_EQ(Comanda(), (std::vector<std::string>{"5|11|2.000", "5|10|1.000"}));
    ASSERT_FALSE(Textos().empty());
    EXPECT_EQ(Textos()[0], JaGravado + Cancelado(2, "X-BURGUER") + UmNovo + NadaEmDobro);
    EXPECT_TRUE(Itens().empty());
    EXPECT_EQ(recebimentos_, std::vector<int>{5}) << "the rest goes on to its payment";
    EXPECT_EQ(db_->Rows("select produto, quantidade, ptotal, cliente, responsavel, terminal from pedidoscanc"),
              (std::vector<std::string>{"20|1.000|20.00|5|MARIA|2"}));
    EXPECT_EQ(db_->Rows("select codprod, quant, total from relcaixacanc(7)"),
              (std::vector<std::string>{"20|1.000|20.00"}));
}

// Between the lost answer and the retry, another terminal receives tab 0
// (order 900) and the manager deletes that sale there with "Excluir
// Venda": the retry books nothing of it again (the deleted sale's lines keep
// their booking identities), says which sale held the lines, that it was
// deleted, where, by whom and when, and charges nothing. A line added since
// is booked as new.
TEST_F(VendaRespostaPerdida, LinesOfASaleReceivedAndDeletedSinceAreNotBookedAgainAndAreTold) {
    tipoVenda_ = 1;
    Digita("10");
    Digita("20");
    CortaQuandoGravadoEmDuvida("select count(*) from pedidotemp where lancamento is not null");
    venda_->btnProcessarClick();
    ASSERT_TRUE(repasse_->Cortou());
    ASSERT_EQ(Comanda(), (std::vector<std::string>{"0|10|1.000", "0|20|1.000"}));
    dialogos_->ClearShown();
    OutroTerminalRecebeEMariaExclui(0, 900);
    ASSERT_EQ(Consulta("select count(*) from vendaexcluida_itens where lancamento is not null"), "2");

    venda_->btnProcessarClick();
    EXPECT_TRUE(Comanda().empty()) << "nothing of the deleted sale is booked again";
    EXPECT_EQ(Textos(), (std::vector<std::string>{
                            JaGravado + " Os itens 1 (COCA LATA) e 2 (X-BURGUER) foram recebidos" + Excluida(900) +
                            "e não foram lançados de novo. Se o cliente ainda quer esses itens, lance-os de novo "
                            "como itens novos." + NadaEmDobro +
                            " A comanda 0 (CONSUMIDOR) ficou sem itens em aberto: não há o que receber nela."}));
    EXPECT_TRUE(Itens().empty());
    EXPECT_TRUE(recebimentos_.empty()) << "no payment for what was deleted";

    // The customer still wants the burger: launched anew, it is a new line.
    Digita("20");
    dialogos_->ClearShown();
    venda_->btnProcessarClick();
    EXPECT_EQ(Comanda(), (std::vector<std::string>{"0|20|1.000"}));
    EXPECT_EQ(recebimentos_, std::vector<int>{0});
}

// One line of the send received and deleted with its sale on tab 5, the
// other cancelled at the map: each is told, and the tab's own line is
// charged alone.
TEST_F(VendaRespostaPerdida, ACancelledLineAndADeletedSaleAreToldTogether) {
    tipoVenda_ = 1;
    PerdeRespostaNaComanda5();
    MariaCancelaNoTerminal2("cliente = 5 and produto = 20");
    OutroTerminalRecebeEMariaExclui(5, 901);
    Grava("insert into pedidotemp (cliente, produto, quantidade) values (5, 11, 1)");
    venda_->btnProcessarClick();
    EXPECT_EQ(Comanda(), (std::vector<std::string>{"5|11|1.000"}));
    EXPECT_EQ(Textos().at(0), JaGravado + Cancelado(2, "X-BURGUER") + " O item 1 (COCA LATA) foi recebido" +
                                  Excluida(901) + "e não foi lançado de novo. Se o cliente ainda quer esses itens, "
                                  "lance-os de novo como itens novos." + NadaEmDobro);
    EXPECT_EQ(recebimentos_, std::vector<int>{5});
}

// Every line of the send cancelled (one of them moved to tab 9 first), the
// retry in the quick sale books nothing, tells each line, and ends there:
// the empty tab is said in the same message, not as a sale not found.
TEST_F(VendaRespostaPerdida, WithEveryLineCancelledNothingIsBookedAndTheEmptyTabIsNoFault) {
    tipoVenda_ = 1;
    venda_->edtCodCli->setText("7");
    Digita("10");
    Digita("20");
    CortaQuandoGravadoEmDuvida("select count(*) from pedidotemp where lancamento is not null");
    venda_->btnProcessarClick();
    ASSERT_TRUE(repasse_->Cortou());
    dialogos_->ClearShown();
    Grava("update pedidotemp set cliente = 9 where cliente = 7 and produto = 10");
    MariaCancelaNoTerminal2("lancamento is not null");

    venda_->btnProcessarClick();
    EXPECT_TRUE(Comanda().empty());
    EXPECT_EQ(Textos(), (std::vector<std::string>{
                            JaGravado + Cancelado(1, "COCA LATA", " na comanda 9") + Cancelado(2, "X-BURGUER") +
                            " Se o cliente ainda quer esses itens, lance-os de novo como itens novos." + NadaEmDobro +
                            " A comanda 7 (ANA SOUZA) ficou sem itens em aberto: não há o que receber nela."}));
    EXPECT_TRUE(Itens().empty());
    EXPECT_TRUE(recebimentos_.empty());
    EXPECT_EQ(mapas_, 0);
    EXPECT_EQ(Consulta("select count(*) from pedidoscanc"), "2");
}

// The retry's own answer is lost too (it books the water added meanwhile):
// processed a third time, the cancelled coke still stays cancelled and the
// water is booked once.
TEST_F(VendaRespostaPerdida, ACutDuringTheRetryBooksNothingTwiceAndNothingCancelled) {
    PerdeRespostaNaComanda5();
    MariaCancelaNoTerminal2("cliente = 5 and produto = 10");
    Digita("11");
    CortaQuandoGravadoEmDuvida("select count(*) from pedidotemp where produto = 11 and lancamento is not null");
    venda_->btnProcessarClick();
    ASSERT_TRUE(repasse_->Cortou());
    ASSERT_EQ(Erros().size(), 1u);
    EXPECT_EQ(Erros()[0].rfind(Perdida, 0), 0u) << Erros()[0];
    dialogos_->ClearShown();

    venda_->btnProcessarClick();
    EXPECT_EQ(Comanda(), (std::vector<std::string>{"5|11|2.000", "5|20|1.000", "5|11|1.000"}));
    EXPECT_EQ(Textos(), (std::vector<std::string>{JaGravado + Cancelado(1, "COCA LATA") + UmNovo + NadaEmDobro}));
    EXPECT_EQ(Consulta("select count(*) from pedidoscanc"), "1");
}

// In the quick sale, lines found on another tab after a retry leave the
// screen's tab empty: that is said with where they are, and the cashier
// is not sent to the orders map as for a sale not found.
TEST_F(VendaRespostaPerdida, AnEmptyTabAfterARetryIsToldWithTheRetryNotAsASaleNotFound) {
    tipoVenda_ = 1;
    PerdeRespostaNaComanda5();
    Grava("update pedidotemp set cliente = 9 where cliente = 5");
    venda_->btnProcessarClick();
    EXPECT_EQ(Textos(), (std::vector<std::string>{
                            "O pedido já estava gravado: a conexão caiu depois de o servidor gravá-lo. Os itens 1 e "
                            "2 estão na comanda 9: foram passados para lá depois do envio e ficaram lá, sem serem "
                            "lançados de novo. Nada foi lançado em dobro. A comanda 5 (JOSÉ D'ÁVILA) ficou sem itens "
                            "em aberto: não há o que receber nela."}));
    EXPECT_EQ(mapas_, 0);
    EXPECT_TRUE(recebimentos_.empty());
}

// Cancelling lines whose answer was lost asks the server where they are and
// says so; they leave tab 5 only when the cashier says so with the supervisor
// password, as a cancellation; the customer's own line stays.
TEST_F(VendaRespostaPerdida, CancellingLinesThatMayBeStoredAsksTheServerFirst) {
    Grava("update configuracao set senhamaster = 'CHEFE'");
    PerdeRespostaNaComanda5();
    const std::string pergunta =
        "A conexão caiu depois de o servidor gravar itens desta venda. Os itens 1 e 2 estão gravados na comanda "
        "5.\rCancelar também na comanda os itens gravados nela?";

    // "No" to the question: nothing changes, on screen or on the tab.
    dialogos_->QueueAnswer(DialogResult::Yes);  // "Deseja cancelar a venda?"
    dialogos_->QueueAnswer(DialogResult::No);
    CancelaNaTela();
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Deseja cancelar a venda?", pergunta}));
    EXPECT_FALSE(senhaPedida_);
    EXPECT_EQ(Itens().size(), 2u);
    EXPECT_EQ(Comanda().size(), 3u);

    // A wrong password: nothing changes either.
    dialogos_->ClearShown();
    dialogos_->QueueAnswer(DialogResult::Yes);
    dialogos_->QueueAnswer(DialogResult::Yes);
    CancelaNaTela(0, "ERRADA");
    EXPECT_TRUE(senhaPedida_);
    EXPECT_EQ(Itens().size(), 2u);
    EXPECT_EQ(Comanda().size(), 3u);

    // One item: only its line leaves tab 5.
    dialogos_->ClearShown();
    dialogos_->QueueAnswer(DialogResult::Yes);
    CancelaNaTela(2);
    EXPECT_EQ(Textos(), (std::vector<std::string>{
                            "A conexão caiu depois de o servidor gravar itens desta venda. O item 2 está gravado na "
                            "comanda 5.\rCancelar também na comanda os itens gravados nela?"}));
    EXPECT_EQ(Comanda(), (std::vector<std::string>{"5|11|2.000", "5|10|1.000"}));
    ASSERT_EQ(Itens().size(), 1u);

    // The whole sale.
    dialogos_->QueueAnswer(DialogResult::Yes);
    dialogos_->QueueAnswer(DialogResult::Yes);
    CancelaNaTela();
    EXPECT_TRUE(Itens().empty());
    EXPECT_EQ(Comanda(), (std::vector<std::string>{"5|11|2.000"}));
    EXPECT_EQ(db_->Rows("select cliente, produto from pedidoscanc order by produto"),
              (std::vector<std::string>{"5|10", "5|20"}))
        << "recorded as cancelled";
}

// Lines another terminal already closed into an order cannot be cancelled
// here: the cashier is told where they are, and they leave the screen.
TEST_F(VendaRespostaPerdida, CancellingLinesAlreadyClosedTellsTheOrder) {
    PerdeRespostaNaComanda5();
    OutroTerminalFechaComanda5();
    dialogos_->QueueAnswer(DialogResult::Yes);
    CancelaNaTela();
    EXPECT_EQ(Textos(), (std::vector<std::string>{
                            "Deseja cancelar a venda?",
                            "A conexão caiu depois de o servidor gravar itens desta venda. Os itens 1 e 2, gravados "
                            "na comanda 5, já foram fechados no pedido 900 e não podem ser cancelados aqui."}));
    EXPECT_FALSE(senhaPedida_);
    EXPECT_TRUE(Itens().empty());
    EXPECT_EQ(Consulta("select count(*) from itenspedido where pedido = 900"), "3") << "the tab's three lines";
}

// The lines are no longer on the server (cancelled on another terminal's
// map meanwhile): the sale is cancelled on screen without a further question.
TEST_F(VendaRespostaPerdida, CancellingLinesNoLongerStoredAsksNothingMore) {
    PerdeRespostaNaComanda5();
    Grava("delete from pedidotemp where lancamento is not null");
    dialogos_->QueueAnswer(DialogResult::Yes);
    CancelaNaTela();
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Deseja cancelar a venda?"}));
    EXPECT_FALSE(senhaPedida_);
    EXPECT_TRUE(Itens().empty());
    EXPECT_EQ(Comanda(), (std::vector<std::string>{"5|11|2.000"}));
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

// The cashier comes back to the quick sale again and again while the
// server is away: the tiles cannot be read again, and the loss is told once,
// not at every return to the window (each box closed would bring another).
// Once the server is back, coming back shows the prices in force and a tile
// touched adds its line.
TEST_F(VendaRespostaPerdida, ComingBackToTheWindowWithTheServerAwayTellsTheLossOnce) {
    venda_->show();
    QWidget outra;
    outra.setWindowTitle("Produtos");
    auto volta = [&] {
        outra.show();
        outra.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&outra));
        venda_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(venda_.get()));
        // The refresh runs from the event queue after the activation: what is
        // queued now runs after it.
        bool depois = false;
        QTimer::singleShot(0, [&] { depois = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return depois; }));
    };
    repasse_->RecusaNovas(true);
    repasse_->CortaQuando([] { return true; });
    for (int vez = 0; vez < 3; ++vez) ASSERT_NO_FATAL_FAILURE(volta());
    ASSERT_EQ(Erros().size(), 1u);
    EXPECT_NE(Erros()[0].find("Conexão com o banco de dados perdida"), std::string::npos) << Erros()[0];

    // Back on the network, the return alone does not try the broken
    // connection (the OK of the loss's box is such a return: the cashier's
    // next keys would wait behind the try); the next action connects again.
    repasse_->RecusaNovas(false);
    Grava("update produtos set venda = 7.50 where codigo = 10");
    ASSERT_NO_FATAL_FAILURE(volta());
    EXPECT_TRUE(DM->Banco.Lost());
    venda_->gridGruposClick(venda_->tabgrupos.RecNo() - 1);  // the same group again
    ASSERT_FALSE(DM->Banco.Lost());
    ASSERT_NO_FATAL_FAILURE(volta());
    EXPECT_EQ(venda_->gridProdutos->Botao(Tile(10))->text().toStdString(), "COCA LATA\nR$ 7,50");
    venda_->gridProdutosClick(Tile(10));
    EXPECT_EQ(venda_->pnlTotal->text().toStdString(), "R$ 7,50");
    EXPECT_EQ(Erros().size(), 1u);
    Grava("update produtos set venda = 6.00 where codigo = 10");
    venda_->hide();
}

// A terminal started before the server answers (its network not back yet
// after a power cut, the server terminal still starting): its start tries
// again by itself, and connects once the server answers, nothing said; a
// server still away after those tries is told, asking whether to try again
// (Enter: yes), and "Não" ends the run.
TEST_F(VendaRespostaPerdida, AStartThatFindsNoServerTriesAgain) {
    venda_.reset();
    repasse_->RecusaProximas(2);
    dialogos_->ClearShown();
    dm_ = std::make_unique<TDM>(pasta_);
    EXPECT_FALSE(dm_->ConexaoFalhou());
    EXPECT_TRUE(dialogos_->Shown().empty()) << dialogos_->ShownTexts();

    repasse_->RecusaNovas(true);
    dialogos_->QueueAnswer(DialogResult::Yes);
    dialogos_->QueueAnswer(DialogResult::No);
    dm_ = std::make_unique<TDM>(pasta_);
    EXPECT_TRUE(dm_->ConexaoFalhou());
    ASSERT_EQ(dialogos_->Shown().size(), 2u) << dialogos_->ShownTexts();
    for (const auto& d : dialogos_->Shown()) {
        EXPECT_EQ(d.kind, DialogKind::Question);
        EXPECT_EQ(d.text.rfind("Erro ao conectar o banco de dados, Verifique em configurações!\rBanco Rejeitado : ", 0),
                  0u)
            << d.text;
        EXPECT_NE(d.text.find("\r\rTentar de novo?"), std::string::npos) << d.text;
    }
    repasse_->RecusaNovas(false);
    dm_ = std::make_unique<TDM>(pasta_);
    EXPECT_FALSE(dm_->ConexaoFalhou());
}

}  // namespace
