/*
 * Tests the loyalty flow of the payment form against a real database and the local loyalty server.
 * A confirmed sale with a 15-digit card sends its consumption to the server with typed parameters
 * and prints a slip. When the server is unreachable or refuses, the row goes to pontos_pendentes
 * instead, and the upload tick on DMRest later drains that queue. Tests queue dialog actions with
 * NoProximo before the click that opens the modal. They then check what servidor_ recorded, what
 * the database holds and the messages shown.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "pos/receb/uPagPontos.h"
#include "pos/receb/uPesqCartoes.h"
#include "tests/pos/receb/ReceberFixture.h"

using Fidelidade = ReceberFixture;
using nlohmann::json;

namespace {

// Builds one bound parameter as the server records it: name, type tag and value as text. Comparing
// a whole json::array of these also checks the order of the parameters.
json Param(const std::string& nome, const std::string& tipo, const std::string& valor) {
    return {{"nome", nome}, {"tipo", tipo}, {"valor", valor}};
}

// A port on 127.0.0.1 where nothing listens.
int PortaFechada() { return 1; }

} // namespace

// Tab 10 totals 70.50 and is paid in cash with an entitled card, so exactly one authorized command
// is sent. The typed "70,50" reaches the server as the decimal "70.50". The slip row (tipo 4)
// carries the card and 70.500, and nothing is queued.
TEST_F(Fidelidade, ConsumoEnviadoAoServidorComParametros) {
    TfRecebimento& r = Abre();
    Paga(1, "70,50");
    r.edtfidelidade->setText(CartaoLiberado);
    r.btnConfirmarClick();
    const auto comandos = servidor_->Comandos();
    ASSERT_EQ(comandos.size(), 1u);
    EXPECT_TRUE(comandos[0].autorizado);
    EXPECT_EQ(comandos[0].sql, "insert into consumo(cartao, empresa, valor)values(:cartao, :empresa, :valor)");
    EXPECT_EQ(comandos[0].params, json::array({Param("cartao", "texto", CartaoLiberado),
                                               Param("empresa", "inteiro", "1"), Param("valor", "decimal", "70.50")}));
    EXPECT_EQ(servidor_->Valor("select cartao || '|' || empresa || '|' || valor from consumo"),
              std::string(CartaoLiberado) + "|1|70.50");
    EXPECT_EQ(Linhas("select acabamento, quantidade, tipo from impressao"),
              (std::vector<std::string>{std::string(CartaoLiberado) + "|70.500|4"}));
    EXPECT_TRUE(Linhas("select codigo from pontos_pendentes").empty());
}

TEST_F(Fidelidade, ServidorForaDoArGuardaNaFila) {
    TfRecebimento& r = Abre();
    // With the client pointed at the closed port, the send fails before any command reaches the
    // server.
    dm_->DMRest->base.Porta = PortaFechada();
    Paga(1, "70,50");
    r.edtfidelidade->setText(CartaoLiberado);
    r.btnConfirmarClick();
    EXPECT_TRUE(servidor_->Comandos().empty());
    // The consumption is queued as tipo 'C' with today's date (data - current_date is 0). The slip
    // is still printed even though the send failed.
    EXPECT_EQ(Linhas("select cartao, empresa, valor, tipo, data - current_date from pontos_pendentes"),
              (std::vector<std::string>{std::string(CartaoLiberado) + "|1|70.50|C|0"}));
    EXPECT_EQ(Linhas("select count(*) from impressao where tipo = 4"), (std::vector<std::string>{"1"}));

    // The next tick with the server back sends it and empties the queue.
    dm_->DMRest->base.Porta = servidor_->Porta();
    // Calling the timer handler directly stands in for the periodic tick.
    dm_->DMRest->Timer1Timer();
    EXPECT_TRUE(Linhas("select codigo from pontos_pendentes").empty());
    EXPECT_EQ(servidor_->Valor("select count(*) from consumo where data = current_date"), "1");
}

TEST_F(Fidelidade, ServidorQueRecusaGuardaNaFila) {
    TfRecebimento& r = Abre();
    // Any non-empty text returned by the callback makes the server refuse the command with that
    // text; a refusal queues the row just as an unreachable server does.
    servidor_->Recusa([](const ServidorFidelidade::TRequisicao&) { return "tabela bloqueada"; });
    Paga(1, "70,50");
    r.edtfidelidade->setText(CartaoLiberado);
    r.btnConfirmarClick();
    EXPECT_EQ(Linhas("select tipo, valor from pontos_pendentes"), (std::vector<std::string>{"C|70.50"}));
}

// Neither an empty card nor a 14-digit one is sent, printed or queued. Each pass closes tab 10, so
// each pass first writes a new item to it and opens a fresh form, paying 100 % through "Confirmar
// %".
TEST_F(Fidelidade, CartaoSemQuinzeDigitosNaoRegistra) {
    for (const char* cartao : {"", "00000000000001"}) {
        recebimento_.reset();
        GravaTodos({"insert into pedidotemp (cliente, produto, quantidade, pessoas) values (10, 1, 1, 1)"});
        TfRecebimento& r = Abre();
        Paga(1, "100", 1);
        r.edtfidelidade->setText(cartao);
        r.btnConfirmarClick();
    }
    EXPECT_TRUE(servidor_->Comandos().empty());
    EXPECT_TRUE(Linhas("select codigo from impressao").empty());
    EXPECT_TRUE(Linhas("select codigo from pontos_pendentes").empty());
}

TEST_F(Fidelidade, EnvioDaFilaApagaSomenteOsAceitos) {
    Terminal();
    GravaTodos({"insert into pontos_pendentes (cartao, empresa, valor, tipo) values ('000000000000001', 1, 10.00, 'C')",
             "insert into pontos_pendentes (cartao, empresa, valor, tipo) values ('000000000000002', 1, 4.00, 'R')",
             "insert into pontos_pendentes (cartao, empresa, valor, tipo) values ('000000000000001', 1, 2.50, 'R')"});
    // Only requests whose first parameter is card 2 are refused, so of the three queued rows just
    // that one is kept.
    servidor_->Recusa([](const ServidorFidelidade::TRequisicao& r) {
        return r.params[0]["valor"] == "000000000000002" ? "cartão bloqueado" : "";
    });
    dm_->DMRest->Timer1Timer();
    EXPECT_EQ(Linhas("select cartao, valor, tipo from pontos_pendentes"),
              (std::vector<std::string>{"000000000000002|4.00|R"}));
    const auto comandos = servidor_->Comandos();
    // Rows go out in the order they were inserted: 'C' rows go to consumo and 'R' rows go to
    // resgate as vpontos, each with a date-typed fourth parameter. The third command is card 1's
    // 2.50 redemption.
    ASSERT_EQ(comandos.size(), 3u);
    EXPECT_EQ(comandos[0].sql,
              "insert into consumo(cartao, empresa, valor, data)values(:cartao, :empresa, :valor, :data)");
    EXPECT_EQ(comandos[2].sql,
              "insert into resgate(cartao, empresa, vpontos, data)values(:cartao, :empresa, :vpontos, :data)");
    EXPECT_EQ(comandos[2].params[3]["tipo"], "data");
    EXPECT_EQ(servidor_->Valor("select vpontos from resgate"), "2.50");
}

TEST_F(Fidelidade, EnvioDaFilaNaoMexeNaTransacaoDoTerminal) {
    // The upload can fire while a close-out waits for messages halfway through
    // its work: that work is neither committed nor rolled back by it.
    Terminal();
    GravaTodos({"insert into pontos_pendentes (cartao, empresa, valor, tipo) values ('000000000000001', 1, 10.00, 'C')"});
    {
        // This insert is left pending in the terminal's own transaction, the one a close-out in
        // progress would be using.
        TDbQuery q(dm_->Banco, &dm_->transacao);
        q.SetSQL("insert into grupos (codigo, nome) values (900, 'EM ANDAMENTO')");
        q.ExecSQL();
    }
    dm_->DMRest->Timer1Timer();
    EXPECT_TRUE(Linhas("select codigo from pontos_pendentes").empty());
    EXPECT_TRUE(Linhas("select codigo from grupos where codigo = 900").empty());  // not committed
    TDbQuery ainda(dm_->Banco, &dm_->transacao);
    ainda.SetSQL("select count(*) from grupos where codigo = 900");
    ainda.Open();
    EXPECT_EQ(ainda.Fields(0).AsInteger(), 1);  // and not rolled back
    // Ends the pending insert so the row does not reach the following tests.
    dm_->transacao.RollbackRetaining();
}

TEST_F(Fidelidade, FilaVaziaNaoChamaOServidor) {
    Terminal();
    dm_->DMRest->Timer1Timer();
    // Requisicoes holds every request, not just commands, so an empty list shows that the tick
    // never contacted the server at all.
    EXPECT_TRUE(servidor_->Requisicoes().empty());
}

TEST_F(Fidelidade, PagamentoComPontos) {
    TfRecebimento& r = Abre();
    NoProximo<TfPagPontos>([](TfPagPontos& p) {
        p.FormShow();
        EXPECT_EQ(p.imgStatus->toolTip().toStdString(), "Servidor Fidelidade OnLine!");
        EXPECT_EQ(p.edtVCompra->text().toStdString(), "70,50");
        p.edtcartao->setText(CartaoLiberado);
        p.edtcartaoEnter();
        // Card 1 holds 20.00 in points against a purchase of 70.50, so 20,00 is suggested.
        EXPECT_EQ(p.edtvalor->text().toStdString(), "20,00");  // the smaller of purchase and points value
        EXPECT_NE(p.memo->toPlainText().toStdString().find("Nome     : JOSÉ D'ÁVILA"), std::string::npos);
        // An amount above the points balance keeps the dialog open and shows a message; the
        // accepted 15,00 leaves a balance of 70.50 - 15.00 = 55.50.
        p.edtvalor->setText("20,01");
        p.btnConfirmarClick();
        EXPECT_TRUE(p.isVisible());
        p.edtvalor->setText("15,00");
        p.btnConfirmarClick();
    });
    r.gridFPagtoClick(Tile(0));
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{"Valor informado, meno que saldo em pontos!"}));
    EXPECT_EQ(r.vResto, Currency::FromString("55.50"));
    // A second touch on PONTOS is refused because the sale already holds a points payment.
    r.gridFPagtoClick(Tile(0));
    EXPECT_EQ(Mensagens().back(), "Já existe pontuação informada!");
    Paga(1, "55,50");
    r.btnConfirmarClick();
    // The redemption is queued as 'R' with 15.00 rather than sent right away. The payments are
    // recorded by form: 0 for points, 1 for cash.
    EXPECT_EQ(Linhas("select cartao, empresa, valor, tipo from pontos_pendentes"),
              (std::vector<std::string>{std::string(CartaoLiberado) + "|1|15.00|R"}));
    EXPECT_EQ(Linhas("select forma, valor from pagcaixa order by forma"),
              (std::vector<std::string>{"0|15.00", "1|55.50"}));
}

TEST_F(Fidelidade, CartaoSemDireitoOuDesconhecido) {
    TfRecebimento& r = Abre();
    NoProximo<TfPagPontos>([](TfPagPontos& p) {
        // Card 2 is known but not entitled, and 999999999999999 is unknown; each gives its own
        // message and Confirm stays disabled.
        for (const char* cartao : {CartaoBloqueado, "999999999999999"}) {
            p.edtcartao->setText(cartao);
            p.edtcartaoEnter();
        }
        EXPECT_FALSE(p.btnConfirmar->isEnabled());
    });
    r.gridFPagtoClick(Tile(0));
    EXPECT_EQ(Mensagens(),
              (std::vector<std::string>{"Cartão sem direito a resgate!", "Cartão Inválido ou não localizado!"}));
}

TEST_F(Fidelidade, PontosPrecisamDaFidelidadeEDaInternet) {
    Terminal();
    // With loyalty off, touching PONTOS only shows a message and the loyalty panel stays hidden.
    dm_->rota.vFidelidade = "N";
    TfRecebimento& r = Abre();
    r.gridFPagtoClick(Tile(0));
    EXPECT_FALSE(r.pnlfidelidade->isVisibleTo(&r));
    dm_->rota.vFidelidade = "S";
    TfRecebimento& s = r;
    // The internet check address points at the closed port, so both the tile and the card search
    // stop with messages. modais_ being 0 shows that no dialog was opened.
    dm_->rota.vcknet = "http://127.0.0.1:" + std::to_string(PortaFechada()) + "/";
    s.gridFPagtoClick(Tile(0));
    s.btnPesqCartaoClick();
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{"Fidelidade não ativada!", "Sem conexão com a internet!",
                                                     "Sem Internet ou Servidor Fidelidade Fora do Ar!"}));
    EXPECT_EQ(modais_, 0);
}

TEST_F(Fidelidade, FormatoDoCartao) {
    const std::pair<const char*, const char*> casos[] = {
        {"", ""},
        {"12", "12"},
        {"123", "123"},
        {"1234", "123-4"},
        {"12a3-45x6", "123-456"},
        {"123456789012345", "123-456-789-012-345"},
        {"1234567890123456", ""},
    };
    // Non-digits are dropped and the digits are grouped in threes from the left: "12a3-45x6" keeps
    // 123456 and becomes "123-456". Sixteen digits give an empty result.
    for (const auto& [entrada, saida] : casos) EXPECT_EQ(TfPagPontos::FormataCartao(entrada), saida) << entrada;
}

// Typed text reaches the server as a parameter, quotes and all.
TEST_F(Fidelidade, PesquisaDeCartaoComAspas) {
    TfRecebimento& r = Abre();
    NoProximo<TfPesqCartoes>([](TfPesqCartoes& p) {
        p.rbNome->setChecked(true);
        p.edtPesquisa->setText("D'ÁVILA");
        p.btnLocalizarClick();
        EXPECT_EQ(p.grid->rowCount(), 1);
        EXPECT_EQ(p.lblTotal->text().toStdString(), "Total de Registros Encontrados = 1");
        p.btnSelecionarClick();
    });
    r.btnPesqCartaoClick();
    EXPECT_EQ(r.edtfidelidade->text().toStdString(), CartaoLiberado);
    const auto pedidos = servidor_->Requisicoes();
    const auto consulta = std::find_if(pedidos.begin(), pedidos.end(), [](const auto& p) { return p.rota == "OpenQuery"; });
    ASSERT_NE(consulta, pedidos.end());
    // The quote never appears in the SQL text. The filter is bound as a parameter wrapped in % for
    // the like, and the grupo parameter comes from the terminal's GRUPO=1.
    EXPECT_EQ(consulta->sql.find("D'"), std::string::npos);
    EXPECT_NE(consulta->sql.find("and c.nome like cast(:filtro as varchar(1000)) escape '\\' order by nome"),
              std::string::npos);
    EXPECT_EQ(consulta->params, json::array({Param("grupo", "inteiro", "1"), Param("filtro", "texto", "%D'ÁVILA%")}));
    EXPECT_TRUE(Mensagens().empty());
}

// "%" and "_" typed are searched as themselves: no card holds them.
TEST_F(Fidelidade, PesquisaDeCartaoSemCuringas) {
    TfRecebimento& r = Abre();
    NoProximo<TfPesqCartoes>([](TfPesqCartoes& p) {
        // The wildcards are searched literally, both by name and by CPF, so no card matches. "D'Á"
        // still finds JOSÉ D'ÁVILA as a substring.
        for (QRadioButton* filtro : {p.rbNome, p.rbCPF})
            for (const char* texto : {"%", "_", "D_"}) {
                filtro->setChecked(true);
                p.edtPesquisa->setText(texto);
                p.btnLocalizarClick();
                EXPECT_EQ(p.grid->rowCount(), 0) << texto;
            }
        p.rbNome->setChecked(true);
        p.edtPesquisa->setText("D'Á");
        p.btnLocalizarClick();
        EXPECT_EQ(p.grid->rowCount(), 1);
        p.close();
    });
    r.btnPesqCartaoClick();
    EXPECT_TRUE(Mensagens().empty());
}

TEST_F(Fidelidade, PesquisaParaResgateRecusaCartaoSemDireito) {
    Terminal();
    TfRecebimento& r = Abre();
    // The points dialog is built directly for a purchase of 3, sharing the form's modal handler so
    // the queued search actions reach it.
    TfPagPontos pontos(Currency(3), r.ExibeModal);
    NoProximo<TfPesqCartoes>([](TfPesqCartoes& p) {
        // This prefix matches both cards, and selecting the second row is refused.
        p.edtPesquisa->setText("00000000000000");
        p.btnLocalizarClick();
        ASSERT_EQ(p.grid->rowCount(), 2);
        p.grid->setCurrentCell(1, 0);
        p.btnSelecionarClick();
    });
    pontos.btnPesqClick();
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{"Cartão sem direito a resgate!"}));
    NoProximo<TfPesqCartoes>([](TfPesqCartoes& p) {
        // "0001" occurs only in card 1's code. The value shown is the smaller of 3.00 and 20.00.
        p.edtPesquisa->setText("0001");
        p.btnLocalizarClick();
        p.btnSelecionarClick();
    });
    pontos.btnPesqClick();
    EXPECT_EQ(pontos.edtcartao->text().toStdString(), CartaoLiberado);
    EXPECT_EQ(pontos.edtvalor->text().toStdString(), "3,00");
    EXPECT_TRUE(pontos.btnConfirmar->isEnabled());
}

// The loyalty server's password never travels in a message.
TEST_F(Fidelidade, SenhaErradaNaoApareceNoErro) {
    Terminal();
    // A copy of the client, so the wrong password stays out of the terminal's own client.
    TClienteFidelidade c = dm_->DMRest->base;
    c.Senha = "segredo-errado";
    EXPECT_FALSE(c.Conecta());
    const std::string erro = c.Executa("insert into consumo(cartao) values(:c)", {{"c", TDbValue("1")}});
    EXPECT_FALSE(erro.empty());
    EXPECT_EQ(erro.find("segredo"), std::string::npos);
    // Neither the returned error nor the command the server recorded carries the password, and
    // nothing was stored.
    EXPECT_TRUE(servidor_->Comandos().back().sql.find("segredo") == std::string::npos);
    EXPECT_EQ(servidor_->Valor("select count(*) from consumo"), "0");
}
