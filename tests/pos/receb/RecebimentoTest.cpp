#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/FormatBR.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/ui/InputLock.h"
#include "pos/comum/uGradeBotoes.h"
#include "pos/comum/uSenhaMaster.h"
#include "pos/nfce/uPedidosSemNFCe.h"
#include "pos/nfce/useleDadosNFCe.h"
#include "tests/pos/receb/ReceberFixture.h"

using Recebimento = ReceberFixture;

namespace {

std::string Texto(const QLineEdit* e) { return e->text().toStdString(); }

} // namespace

TEST_F(Recebimento, MostraAComandaEComecaSemPagamentos) {
    TfRecebimento& r = Abre();
    EXPECT_EQ(Texto(r.edtConsumo), "55,00");
    EXPECT_EQ(Texto(r.edtServico), "5,50");
    EXPECT_EQ(Texto(r.edtCouvert), "10,00");
    EXPECT_EQ(Texto(r.edtTotal), "70,50");
    EXPECT_EQ(Texto(r.edtAPagar), "70,50");
    EXPECT_EQ(Texto(r.edtRecebido), "0,00");
    EXPECT_FALSE(r.btnConfirmar->isEnabled());
    EXPECT_FALSE(r.ckRecibo->isChecked());
    EXPECT_EQ(r.gridFPagto->Quantidade(), 5);
}

TEST_F(Recebimento, FechaComUmaFormaDePagamento) {
    TfRecebimento& r = Abre();
    Paga(1, "70,50");
    ASSERT_TRUE(r.btnConfirmar->isEnabled());
    r.btnConfirmarClick();

    const std::string pedido = std::to_string(r.vPedido);
    EXPECT_GT(r.vPedido, 0);
    EXPECT_EQ(Linhas("select cliente, total, descperc, desconto, apagar, pago, troco, caixa, servico, couvert, "
                       "pessoas from pedido"),
              (std::vector<std::string>{"10|55.00|0.0000|0.00|70.50|70.50|0.00|7|5.50|10.00|2"}));
    EXPECT_EQ(Linhas("select produto, quantidade, ptotal, garcon, obs from itenspedido where pedido = " + pedido +
                       " order by produto"),
              (std::vector<std::string>{"1|2.000|25.00|3|sem gelo", "2|1.000|30.00|3|"}));
    EXPECT_EQ(Linhas("select forma, valor, caixa, pedido, usuario from pagcaixa"),
              (std::vector<std::string>{"1|70.50|7|" + pedido + "|1"}));
    // The terminal of rota.ini closed it (its "Último Comprovante").
    EXPECT_EQ(Linhas("select pedido, terminal from pedido_terminal"), (std::vector<std::string>{pedido + "|1"}));
    EXPECT_TRUE(Linhas("select codigo from pedidotemp where cliente = 10").empty());
    EXPECT_EQ(Linhas("select count(*) from pedidotemp where cliente = 20"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(Linhas("select count(*) from pedidoscanc"), (std::vector<std::string>{"0"}));
    EXPECT_FALSE(InputLock::IsLocked());
    EXPECT_FALSE(r.pnlprocesso->isVisible());
    EXPECT_TRUE(Mensagens().empty());
}

TEST_F(Recebimento, VariasFormasETroco) {
    TfRecebimento& r = Abre();
    Paga(2, "30,00");
    EXPECT_EQ(Texto(r.edtAPagar), "40,50");
    EXPECT_FALSE(r.btnConfirmar->isEnabled());
    Paga(1, "50,00");
    EXPECT_EQ(Texto(r.edtRecebido), "80,00");
    EXPECT_EQ(Texto(r.edtTroco), "9,50");
    EXPECT_EQ(Texto(r.edtAPagar), "0,00");
    EXPECT_TRUE(r.vEnviarNFCE);  // CARTAO asks for the NFC-e; the company is MEI: none is issued
    r.btnConfirmarClick();
    EXPECT_EQ(Linhas("select apagar, pago, troco from pedido"), (std::vector<std::string>{"70.50|80.00|9.50"}));
    EXPECT_EQ(Linhas("select forma, valor from pagcaixa order by forma"),
              (std::vector<std::string>{"1|50.00", "2|30.00"}));
    EXPECT_TRUE(Mensagens().empty());
}

TEST_F(Recebimento, SomenteDinheiroPassaDoQueFaltaPagar) {
    TfRecebimento& r = Abre();
    Paga(2, "80,00");
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{"Para valores maiores que a pagar, somente dinheiro!"}));
    EXPECT_EQ(r.tabpagamentos.RecordCount(), 0);
    Paga(2, "70,50");  // exactly what is left: any form
    EXPECT_EQ(Texto(r.edtTroco), "0,00");
    EXPECT_TRUE(r.btnConfirmar->isEnabled());
    Paga(1, "10,00");
    EXPECT_EQ(Mensagens().back(), "Confirme o Pagamento!");
}

TEST_F(Recebimento, CemPorCentoPagaOTotalSomenteAntesDeOutroPagamento) {
    TfRecebimento& r = Abre();
    Paga(2, "100", 1);
    EXPECT_EQ(r.vrecebido, Currency::FromString("70.50"));
    recebimento_.reset();
    TfRecebimento& s = Abre();
    Paga(2, "20,00");
    Paga(2, "100", 1);  // 70.50 exceeds the 50.50 left
    EXPECT_EQ(Mensagens().back(), "Para valores maiores que a pagar, somente dinheiro!");
    Paga(1, "100", 1);
    EXPECT_EQ(Texto(s.edtTroco), "20,00");
}

// The discount form of 10 % on 70.50 takes at most 7.05, in one or in
// several amounts; a refusal of the limit states it.
TEST_F(Recebimento, DescontoFicaNoLimite) {
    struct Caso {
        std::vector<std::pair<std::string, int>> valores;  // amount, tipo
        std::string aceito;                                // the row's value at the end
        std::vector<std::string> recusas;                  // the messages, each leaving the dialog open
    };
    const std::string limite = "Valor não permitido! Desconto máximo 10% = R$ 7,05";
    const Caso casos[] = {
        {{{"7,05", 0}}, "7.05", {}},
        {{{"7,06", 0}}, "", {limite + "."}},
        {{{"10", 1}}, "7.05", {}},
        {{{"10,01", 1}}, "", {limite + "."}},
        {{{"5,00", 0}, {"2,05", 0}}, "7.05", {}},
        {{{"5,00", 0}, {"2,06", 0}}, "5.00", {limite + " (já lançados R$ 5,00)."}},
        // A negative discount would be a surcharge.
        {{{"-7,05", 0}}, "", {"Valor não permitido!"}},
        {{{"5,00", 0}, {"-1,00", 0}}, "5.00", {"Valor não permitido!"}},
    };
    for (const Caso& c : casos) {
        recebimento_.reset();
        dialogos_->ClearShown();
        deixadosAbertos_ = 0;
        TfRecebimento& r = Abre();
        for (const auto& [valor, tipo] : c.valores) Paga(3, valor, tipo);
        EXPECT_EQ(deixadosAbertos_, static_cast<int>(c.recusas.size())) << c.valores.back().first;
        EXPECT_EQ(Mensagens(), c.recusas);
        if (c.aceito.empty()) {
            EXPECT_FALSE(r.LocalizaPagamento(3));
        } else {
            ASSERT_TRUE(r.LocalizaPagamento(3));
            EXPECT_EQ(r.tabpagamentos.FieldByName("valor").AsCurrency().ToString(), c.aceito);
        }
    }
}

TEST_F(Recebimento, ValorNegativoRecusado) {
    TfRecebimento& r = Abre();
    Paga(2, "-20,00");
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Valor não permitido!"});
    EXPECT_FALSE(r.LocalizaPagamento(2));
}

TEST_F(Recebimento, DescontoEmValorEPercentualNoPedido) {
    TfRecebimento& r = Abre();
    Paga(3, "10", 1);     // 7.05
    Paga(1, "63,45");
    r.btnConfirmarClick();
    EXPECT_EQ(Linhas("select total, desconto, apagar, pago, troco, servico, couvert from pedido"),
              (std::vector<std::string>{"55.00|7.05|70.50|70.50|0.00|5.50|10.00"}));
    EXPECT_EQ(Linhas("select forma, valor from pagcaixa order by forma"),
              (std::vector<std::string>{"1|63.45", "3|7.05"}));
}

TEST_F(Recebimento, FormaComSenhaMaster) {
    TfRecebimento& r = Abre();
    NoProximo<TfPagamento>([this](TfPagamento& p) {
        p.edtValor->setText("5,00");
        NoProximo<TfSenhaMaster>([](TfSenhaMaster& s) {
            s.edtSenha->setText("ERRADA");
            s.btnConfirmarClick();
        });
        p.pagar(0);
        EXPECT_TRUE(p.isVisible());  // refused: the dialog stays open
        NoProximo<TfSenhaMaster>([](TfSenhaMaster& s) {
            s.edtSenha->setText("CHEFE");
            s.btnConfirmarClick();
        });
        p.pagar(0);
    });
    r.gridFPagtoClick(Tile(4));
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{"Senha Inválida!"}));
    ASSERT_TRUE(r.LocalizaPagamento(4));
    EXPECT_EQ(r.tabpagamentos.FieldByName("valor").AsCurrency(), Currency(5));
}

// A line the waiters' app adds after the form read the tab stays open on it.
TEST_F(Recebimento, LinhaNovaDaComandaFicaAberta) {
    TfRecebimento& r = Abre();
    GravaTodos({"insert into pedidotemp (cliente, produto, quantidade, pessoas) values (10, 1, 3, 2)"});
    Paga(1, "70,50");
    r.btnConfirmarClick();
    EXPECT_TRUE(Mensagens().empty());
    EXPECT_EQ(Linhas("select total, apagar from pedido"), (std::vector<std::string>{"55.00|70.50"}));
    EXPECT_EQ(Linhas("select count(*) from itenspedido"), (std::vector<std::string>{"2"}));
    EXPECT_EQ(Linhas("select quantidade, ptotal, cancelamento from pedidotemp where cliente = 10"),
              (std::vector<std::string>{"3.000|37.50|S"}));
    EXPECT_EQ(Linhas("select count(*) from pedidoscanc"), (std::vector<std::string>{"0"}));
}

// A line read but cancelled meanwhile from another terminal: nothing is closed.
TEST_F(Recebimento, LinhaLidaQueSumiuDesfazTudo) {
    TfRecebimento& r = Abre();
    GravaTodos({"update pedidotemp set cancelamento = 'N' where cliente = 10 and produto = 2",
             "delete from pedidotemp where cliente = 10 and produto = 2"});
    Paga(1, "70,50");
    r.show();
    r.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&r));
    r.btnConfirmar->setFocus();  // clicked
    r.btnConfirmarClick();
    // Told which payment was not stored and why; the form stays for another try,
    // Confirmar keeping the focus (a Space on "Cancelar" would give it up).
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{"Erro ao Finalizar Recebimento\rO recebimento de R$ 70,50 da "
                                                     "comanda 10 não foi gravado: Item da comanda alterado durante o "
                                                     "recebimento\rOs pagamentos continuam na tela; confirme de novo."}));
    EXPECT_NE(r.result(), QDialog::Accepted);
    EXPECT_TRUE(r.btnConfirmar->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), r.btnConfirmar);
    EXPECT_EQ(Linhas("select count(*) from pedido"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(Linhas("select count(*) from itenspedido"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(Linhas("select count(*) from pagcaixa"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(Linhas("select count(*) from pedidotemp where cliente = 10"), (std::vector<std::string>{"1"}));
}

TEST_F(Recebimento, FalhaDesfazTudoEAvisa) {
    TfRecebimento& r = Abre();
    Paga(2, "13,13");  // the test database refuses this payment
    Paga(1, "57,37");
    r.edtfidelidade->setText(CartaoLiberado);
    r.btnConfirmarClick();
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_EQ(Mensagens()[0].rfind("Erro ao Finalizar Recebimento\rO recebimento de R$ 70,50 da comanda 10 não foi "
                                   "gravado: Não foi possível gravar: ",
                                   0),
              0u)
        << Mensagens()[0];
    EXPECT_NE(r.result(), QDialog::Accepted);
    EXPECT_EQ(dialogos_->Shown().front().kind, DialogKind::Error);
    EXPECT_EQ(Linhas("select count(*) from pedido"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(Linhas("select count(*) from itenspedido"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(Linhas("select count(*) from pagcaixa"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(Linhas("select count(*) from pedidotemp where cliente = 10"), (std::vector<std::string>{"2"}));
    EXPECT_EQ(Linhas("select count(*) from impressao"), (std::vector<std::string>{"0"}));
    EXPECT_TRUE(servidor_->Comandos().empty());
    EXPECT_FALSE(InputLock::IsLocked());
    EXPECT_FALSE(r.pnlprocesso->isVisible());
    EXPECT_TRUE(r.btnConfirmar->isEnabled());
}

TEST_F(Recebimento, ReciboNaFilaDoServidorDeImpressao) {
    vrecibo_ = "S";
    TfRecebimento& r = Abre();
    EXPECT_TRUE(r.ckRecibo->isChecked());
    Paga(1, "70,50");
    r.btnConfirmarClick();
    EXPECT_EQ(Linhas("select mesa, cliente, garcon, tipo, pedido from prefechamento"),
              (std::vector<std::string>{"0|10|0|2|" + std::to_string(r.vPedido)}));
    EXPECT_TRUE(impressos_.empty());
}

TEST_F(Recebimento, ReciboImpressoNoTerminal) {
    Terminal("Local");
    vrecibo_ = "S";
    TfRecebimento& r = Abre();
    Paga(1, "70,50");
    r.btnConfirmarClick();
    EXPECT_EQ(impressos_, (std::vector<int>{r.vPedido}));
    EXPECT_TRUE(Linhas("select codigo from prefechamento").empty());
}

TEST_F(Recebimento, DesmarcarOReciboValeParaOProximo) {
    vrecibo_ = "S";
    TfRecebimento& r = Abre();
    r.ckRecibo->click();
    EXPECT_EQ(vrecibo_, "N");
}

// A payment form that asks for the NFC-e (company not MEI) opens the NFC-e
// data dialog; cancelling it issues nothing and keeps the order.
TEST_F(Recebimento, NFCeDaFormaDePagamentoPedeOsDadosECancelarNaoEmite) {
    TfRecebimento& r = Abre();
    DM->vMEI = "N";
    Paga(2, "70,50");
    ASSERT_TRUE(r.vEnviarNFCE);
    bool pediu = false;
    NoProximo<TfseleDadosNFCe>([&](TfseleDadosNFCe& d) {
        pediu = true;
        d.btnCancelarClick();
    });
    r.btnConfirmarClick();
    EXPECT_TRUE(pediu);
    EXPECT_TRUE(dialogos_->Shown().empty());
    EXPECT_EQ(Linhas("select count(*) from pedido"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(Linhas("select count(*) from nfce"), (std::vector<std::string>{"0"}));
    EXPECT_FALSE(InputLock::IsLocked());
}

// Another terminal's payment of the same tab is in progress (or that
// terminal went away in the middle of it, its connection not dropped yet):
// its closed lines carry the tab lines' identities and the tab lines are
// gone, neither committed. This payment is refused saying that a save in
// progress holds the tab and what to do, never that it is stored already;
// nothing is stored and the payments stay on screen.
TEST_F(Recebimento, ComandaPresaPorOutroRecebimentoDizQuemSegura) {
    GravaTodos({"update pedidotemp set lancamento = 'L-' || codigo where cliente = 10"});
    auto outro = db_->Connect();
    TDbTransaction segura(*outro);
    for (const char* sql : {"insert into itenspedido (codigo, pedido, produto, lancamento) select 0, 999, produto, "
                            "lancamento from pedidotemp where cliente = 10",
                            "delete from pedidotemp where cliente = 10"}) {
        TDbQuery q(*outro, &segura);
        q.SetSQL(sql);
        q.ExecSQL();
    }
    TfRecebimento& r = Abre();
    Paga(1, "70,50");
    r.btnConfirmarClick();
    EXPECT_EQ(Mensagens(),
              (std::vector<std::string>{
                  "Erro ao Finalizar Recebimento\rO recebimento de R$ 70,50 da comanda 10 não foi gravado: Não foi "
                  "possível gravar: o registro está preso por uma gravação em andamento no computador do servidor. "
                  "Espere essa gravação terminar e tente de novo; se aquele terminal foi desligado ou perdeu a rede, o "
                  "servidor desfaz a gravação dele em cerca de 2 minutos. Nada foi gravado.\rOs pagamentos "
                  "continuam na tela; confirme de novo."}));
    EXPECT_EQ(Linhas("select count(*) from pedido"), (std::vector<std::string>{"0"}));
    segura.Rollback();
    outro->Disconnect();
    // The holder gone, the same click stores it.
    dialogos_->ClearShown();
    r.btnConfirmarClick();
    EXPECT_EQ(Linhas("select count(*) from pedido"), (std::vector<std::string>{"1"}));
}

// What a terminal switched off or killed at the NFC-e data dialog (after
// the payment's commit, before the issue) leaves on the server: the order,
// its payment and its receipt request stored, no NFC-e row; the order is
// among the paid ones without an NFC-e that the start and the closing tell.
// Cancelling the dialog leaves the same.
TEST_F(Recebimento, ParadoAntesDaNFCeOPedidoFicaEntreOsSemNFCe) {
    vrecibo_ = "S";
    TfRecebimento& r = Abre();
    DM->vMEI = "N";
    Paga(2, "70,50");
    std::vector<std::string> noServidor;
    std::vector<TPedidoSemNFCe> semNFCe;
    NoProximo<TfseleDadosNFCe>([&](TfseleDadosNFCe& d) {
        noServidor = Linhas("select (select count(*) from pedido) || '|' || (select count(*) from pagcaixa) || '|' "
                            "|| (select count(*) from prefechamento) || '|' || (select count(*) from nfce) "
                            "from rdb$database");
        auto outro = db_->Connect();
        TDbTransaction t(*outro);
        semNFCe = PedidosSemNFCe(t, 7);
        d.btnCancelarClick();
    });
    r.btnConfirmarClick();
    EXPECT_EQ(noServidor, (std::vector<std::string>{"1|1|1|0"}));
    ASSERT_EQ(semNFCe.size(), 1u);
    EXPECT_EQ(semNFCe[0].Pedido, r.vPedido);
    EXPECT_EQ(semNFCe[0].Comanda, 10);
    EXPECT_EQ(FormatBR::Moeda(semNFCe[0].Valor), "R$ 70,50");
    auto outro = db_->Connect();
    TDbTransaction t(*outro);
    EXPECT_EQ(PedidosSemNFCe(t, 7).size(), 1u);
}

// A card payment refused (more than what is left) or cancelled in its
// amount dialog after a refused amount leaves no row: the close-out paid in
// cash with a discount asks for no NFC-e.
TEST_F(Recebimento, NFCeSoDasFormasQueFicam) {
    const std::vector<std::pair<const char*, std::function<void(TfPagamento&)>>> casos = {
        {"recusado", [](TfPagamento& p) {
             p.edtValor->setText("80,00");
             p.pagar(0);
         }},
        {"cancelado", [](TfPagamento& p) {
             p.edtValor->setText("-20,00");
             p.pagar(0);
             p.btnCancelar->click();
         }},
    };
    for (const auto& [nome, acao] : casos) {
        if (recebimento_) {  // the tab again, as the fixture writes it
            recebimento_.reset();
            GravaTodos({"delete from pagcaixa"});
            GravaComanda10();
        }
        TfRecebimento& r = Abre();
        DM->vMEI = "N";
        NoProximo<TfPagamento>(acao);
        r.gridFPagtoClick(Tile(2));
        ASSERT_FALSE(r.LocalizaPagamento(2)) << nome;
        Paga(3, "7,05");
        Paga(1, "63,45");
        const int antes = modais_;
        r.btnConfirmarClick();
        EXPECT_EQ(modais_, antes) << nome << ": the NFC-e data dialog was opened";
        EXPECT_EQ(Linhas("select forma, valor from pagcaixa order by forma"),
                  (std::vector<std::string>{"1|63.45", "3|7.05"}))
            << nome;
    }
}

// The NFC-e comes after the order's commit: its failure (here no
// certificate to sign with) leaves the order and writes no NFC-e.
TEST_F(Recebimento, NFCePedidaNaoDesfazOPedido) {
    TfRecebimento& r = Abre();
    r.ckNFCe->setChecked(true);
    r.edtfidelidade->setText(CartaoLiberado);
    Paga(1, "70,50");
    NoProximo<TfseleDadosNFCe>([](TfseleDadosNFCe& d) { d.btnConfirmarClick(); });
    r.btnConfirmarClick();
    ASSERT_EQ(dialogos_->Shown().size(), 1u);
    EXPECT_EQ(dialogos_->Shown()[0].kind, DialogKind::Error);
    EXPECT_TRUE(dialogos_->Shown()[0].text.starts_with("Certificado digital")) << dialogos_->Shown()[0].text;
    EXPECT_EQ(Linhas("select count(*) from pedido"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(Linhas("select count(*) from pagcaixa"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(Linhas("select count(*) from nfce"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(Linhas("select tipo from impressao"), (std::vector<std::string>{"4"}));  // loyalty went on
    EXPECT_FALSE(InputLock::IsLocked());
}

TEST_F(Recebimento, CancelarNaoGravaNada) {
    TfRecebimento& r = Abre();
    Paga(1, "70,50");
    r.btnCancelarClick();
    EXPECT_EQ(Linhas("select count(*) from pedido"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(Linhas("select count(*) from pedidotemp where cliente = 10"), (std::vector<std::string>{"2"}));
}
