// The orders map acting on what it read seconds before, while another
// terminal received, cancelled, moved or deleted it in between: each action
// acts on what is still there or tells why not.
#include <QTableWidget>

#include <cctype>

#include "platform/db/DbTransaction.h"

#include "platform/db/DbQuery.h"
#include "pos/core/uComandaAberta.h"
#include "pos/mapa/uMudaPessoas.h"
#include "tests/pos/mapa/MapaFixture.h"
#include "tests/support/pos/OutroTerminal.h"
#include "tests/support/pos/VendaExcluidaOutroTerminal.h"

namespace {

using MapaOutroTerminal = MapaFixture;

void ExecutaNoOutro(TDbConnection& c, TDbTransaction& t, const std::string& sql) {
    TDbQuery q(c, &t);
    q.SetSQL(sql);
    if (sql.rfind("select", 0) == 0)
        q.Open();  // a select runs as its row is fetched
    else
        q.ExecSQL();
}

// The tab received as the payment form does: its lines copied into closed
// order `pedido` of that terminal, then marked and deleted.
TAcaoOutroTerminal Recebe(int cliente, int pedido, int terminal) {
    return [=](TDbConnection& c, TDbTransaction& t) {
        const std::string p = std::to_string(pedido);
        ExecutaNoOutro(c, t, "insert into pedido values (" + p + ", current_date, current_time, " + std::to_string(cliente) +
                          ", 55, 0, 0, 55, 55, 0, 7, 0, 0, 2)");
        ExecutaNoOutro(c, t, "insert into pedido_terminal (pedido, terminal) values (" + p + ", " +
                          std::to_string(terminal) + ")");
        TComandaAberta comanda(c, t);
        TDbQuery& linhas = comanda.Linhas(cliente);
        comanda.CopiaParaPedido(linhas, pedido);
        std::vector<TDbValue> codigos;
        for (linhas.First(); !linhas.Eof(); linhas.Next()) codigos.push_back(linhas.FieldByName("codigo").Value());
        for (const TDbValue& codigo : codigos) {
            ASSERT_TRUE(comanda.Marca(codigo, cliente));
            ASSERT_TRUE(comanda.Apaga(codigo));
        }
    };
}

// The line of the product on the tab cancelled by BIA.
TAcaoOutroTerminal Cancela(int cliente, int produto) {
    return [=](TDbConnection& c, TDbTransaction& t) {
        ExecutaNoOutro(c, t, "select rdb$set_context('USER_SESSION', 'OPERADOR', 'BIA') from rdb$database");
        ExecutaNoOutro(c, t, "delete from pedidotemp where cliente = " + std::to_string(cliente) +
                          " and produto = " + std::to_string(produto));
    };
}

// Every line of tab `de` joined to tab `para`.
TAcaoOutroTerminal Une(int de, int para) {
    return [=](TDbConnection& c, TDbTransaction& t) { TComandaAberta(c, t).Une(de, para, 4); };
}

// "dd/mm/aaaa às hh:mm:ss" of the latest cancellation.
std::string QuandoCancelado(const TempDatabase& banco) {
    return banco.Value("select first 1 lpad(extract(day from datacanc), 2, '0') || '/' || "
                       "lpad(extract(month from datacanc), 2, '0') || '/' || extract(year from datacanc) || ' às ' || "
                       "substring(cast(horacanc as varchar(13)) from 1 for 8) from pedidoscanc order by codigo desc");
}

// What the other terminal did to the fries of tab 10 and what the map then
// tells of that line.
struct TFeitoNoOutro {
    const char* nome;
    std::function<void()> faz;
    std::function<std::string()> motivo;
};

std::vector<TFeitoNoOutro> FeitosNoOutro(const TempDatabase& banco) {
    const std::string fritas = "O item PORÇÃO DE FRITAS da comanda 10";
    return {
        {"recebida", [&] { NoOutroTerminal(banco, 2, Recebe(10, 900, 2)); },
         [=] { return fritas + " já foi fechado no pedido 900, no terminal 2."; }},
        {"cancelado", [&] { NoOutroTerminal(banco, 2, Cancela(10, 2)); },
         [=, &banco] { return fritas + " foi cancelado no terminal 2 por BIA em " + QuandoCancelado(banco) + "."; }},
        {"unida", [&] { NoOutroTerminal(banco, 2, Une(10, 30)); },
         [=] { return fritas + " foi passado para a comanda 30."; }},
        {"recebida e excluída",
         [&] {
             NoOutroTerminal(banco, 2, Recebe(10, 900, 2));
             ExcluiNoOutroTerminal(banco, 900, 2, 3);
         },
         [=, &banco] {
             return fritas + " foi fechado no pedido 900. " + ExcluidaNoOutroTerminal(banco, 900, 3, "bia");
         }},
    };
}

// A click of the map on the fries of tab 10 (its second line), with what it
// does not do.
struct TCliqueNaLinha {
    const char* nome;
    std::function<void(TfMapaPedidos&)> clica;
    const char* nadaFeito;
};

std::vector<TCliqueNaLinha> CliquesNaLinha() {
    return {
        {"Reimprimir Selecionados",
         [](TfMapaPedidos& m) {
             m.DBGrid1->selectRow(1);
             m.btnReimprimirSelecionadosClick();
         },
         "Nenhum pedido foi reimpresso."},
        {"Imprimir pedido novamente",
         [](TfMapaPedidos& m) {
             m.DBGrid1->setCurrentCell(1, 0);
             m.ImprimirPedidoNovamenteClick();
         },
         "Nenhum pedido foi reimpresso."},
        {"Cancelar Item",
         [](TfMapaPedidos& m) {
             m.DBGrid1->setCurrentCell(1, 0);
             m.btnCancelarItemClick();
         },
         "Nada foi cancelado."},
    };
}

TEST_F(MapaOutroTerminal, ALineReceivedCancelledOrMovedElsewhereIsToldWithWhereItWentAndNothingIsDone) {
    GravaTodos({"update or insert into usuarios (codigo, login, senha) values (2, 'bia', 'x') matching (codigo)"});
    for (const TFeitoNoOutro& feito : FeitosNoOutro(*db_)) {
        for (const TCliqueNaLinha& clique : CliquesNaLinha()) {
            SCOPED_TRACE(std::string(feito.nome) + " / " + clique.nome);
            ComandasIniciais();
            mapa_->FormShow();
            Seleciona(10);
            ASSERT_EQ(mapa_->DBGrid1->rowCount(), 2);
            dialogos_->ClearShown();
            modais_ = 0;
            feito.faz();
            const std::string cancelamentos = Consulta("select count(*) from pedidoscanc");
            clique.clica(*mapa_);
            EXPECT_EQ(Mostrados(DialogKind::Error),
                      std::vector<std::string>{feito.motivo() + " " + clique.nadaFeito});
            EXPECT_EQ(modais_, 0);  // no supervisor password asked for a line that is gone
            EXPECT_TRUE(Linhas("select codigo from impressao").empty());
            EXPECT_EQ(Consulta("select count(*) from pedidoscanc"), cancelamentos);
            // The map shows the tabs as they are now.
            EXPECT_EQ(std::to_string(mapa_->gridMapa->Quantidade()),
                      Consulta("select count(distinct cliente) from pedidotemp"));
            if (mapa_->ClienteAtual() == 10) {
                EXPECT_EQ(std::to_string(mapa_->DBGrid1->rowCount()),
                          Consulta("select count(*) from pedidotemp where cliente = 10"));
            }
        }
    }
}

// The other terminal's receipt is not committed yet when the click locks
// the line: the click waits for it, then tells where the line went.
TEST_F(MapaOutroTerminal, AClickWaitingForAReceiptInProgressTellsTheClosedOrder) {
    for (const TCliqueNaLinha& clique : CliquesNaLinha()) {
        SCOPED_TRACE(clique.nome);
        ComandasIniciais();
        mapa_->FormShow();
        Seleciona(10);
        dialogos_->ClearShown();
        if (std::string(clique.nome) == "Cancelar Item") acoes_.push_back(Senha("CHEFE"));
        EXPECT_TRUE(NoOutroTerminalDurante(*db_, 2, Recebe(10, 900, 2), "select codigo from pedidotemp where codigo",
                                           [&] { clique.clica(*mapa_); }));
        EXPECT_EQ(Mostrados(DialogKind::Error),
                  std::vector<std::string>{"O item PORÇÃO DE FRITAS da comanda 10 já foi fechado no pedido 900, no "
                                           "terminal 2. " +
                                           std::string(clique.nadaFeito)});
        EXPECT_TRUE(Linhas("select codigo from impressao").empty());
        EXPECT_TRUE(Linhas("select codigo from pedidoscanc").empty());
        EXPECT_EQ(Linhas("select count(*) from itenspedido where pedido = 900"), std::vector<std::string>{"2"});
        EXPECT_EQ(mapa_->gridMapa->Quantidade(), 2);
    }
}

// Another terminal holds the tab's lines past the lock wait (a payment
// under way, or one of a terminal switched off in the middle of it): the
// click says whose save holds them and what to do, and does nothing.
TEST_F(MapaOutroTerminal, ALineHeldByAnotherTerminalIsToldInUse) {
    dm_->transacao.Commit();
    dm_->transacao.LockTimeout = 1;
    Seleciona(10);
    auto outro = db_->Connect();
    TDbTransaction pagamento(*outro);
    TDbQuery marca(*outro, &pagamento);
    marca.SetSQL("update pedidotemp set cancelamento = 'N' where cliente = 10");
    marca.ExecSQL();
    for (const TCliqueNaLinha& clique : CliquesNaLinha()) {
        SCOPED_TRACE(clique.nome);
        dialogos_->ClearShown();
        if (std::string(clique.nome) == "Cancelar Item") acoes_.push_back(Senha("CHEFE"));
        clique.clica(*mapa_);
        std::string nadaFeito = clique.nadaFeito;
        nadaFeito[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(nadaFeito[0])));
        EXPECT_EQ(Mostrados(DialogKind::Error),
                  std::vector<std::string>{"O registro do item PORÇÃO DE FRITAS da comanda 10 está preso por uma "
                                           "gravação em andamento no computador do servidor: " +
                                           nadaFeito +
                                           " Espere essa gravação terminar e tente de novo; se aquele terminal foi "
                                           "desligado ou perdeu a rede, o servidor desfaz a gravação dele em cerca "
                                           "de 2 minutos."});
    }
    pagamento.Rollback();
    EXPECT_TRUE(Linhas("select codigo from impressao").empty());
    EXPECT_TRUE(Linhas("select codigo from pedidoscanc").empty());
    EXPECT_EQ(Consulta("select count(*) from pedidotemp where cliente = 10"), "2");
}

// This terminal's last sale held by another terminal's save (its NFC-e
// being issued, or a terminal switched off in the middle of that): its
// receipt says whose save holds it and what to do, and queues nothing.
TEST_F(MapaOutroTerminal, TheLastReceiptOfASaleHeldByAnotherTerminalNamesItsHolder) {
    GravaTodos({"insert into pedido values (501, current_date, current_time, 10, 55, 0, 0, 70.50, 70.50, 0, 7, "
                "5.50, 10, 2)",
                "insert into pedido_terminal (pedido, terminal) values (501, " + std::to_string(dm_->rota.vTerminal) +
                    ")"});
    dm_->transacao.Commit();
    dm_->transacao.LockTimeout = 1;
    auto outro = db_->Connect();
    TDbTransaction emissao(*outro);
    ExecutaNoOutro(*outro, emissao, "select codigo from pedido where codigo = 501 with lock");
    dialogos_->ClearShown();
    mapa_->btnUltimoComprovanteClick();
    emissao.Rollback();
    EXPECT_EQ(Mostrados(DialogKind::Error),
              std::vector<std::string>{"O registro da venda nº 501 está preso por uma gravação em andamento no "
                                       "computador do servidor: nenhum comprovante foi impresso. Espere essa "
                                       "gravação terminar e tente de novo; se aquele terminal foi desligado ou "
                                       "perdeu a rede, o servidor desfaz a gravação dele em cerca de 2 minutos."});
    EXPECT_TRUE(Linhas("select codigo from prefechamento").empty());
    GravaTodos({"delete from pedido_terminal", "delete from pedido"});
}

// Received while the supervisor typed the password: told after it, and the
// line is not cancelled.
TEST_F(MapaOutroTerminal, ALineReceivedWhileThePasswordIsTypedIsNotCancelled) {
    Seleciona(10);
    mapa_->DBGrid1->setCurrentCell(1, 0);
    acoes_.push_back([this](QDialog& d) {
        NoOutroTerminal(*db_, 2, Recebe(10, 900, 2));
        Senha("CHEFE")(d);
    });
    mapa_->btnCancelarItemClick();
    EXPECT_EQ(modais_, 1);
    EXPECT_EQ(Mostrados(DialogKind::Error),
              std::vector<std::string>{"O item PORÇÃO DE FRITAS da comanda 10 já foi fechado no pedido 900, no "
                                       "terminal 2. Nada foi cancelado."});
    EXPECT_TRUE(Linhas("select codigo from pedidoscanc").empty());
    EXPECT_EQ(Linhas("select count(*) from itenspedido where pedido = 900"), std::vector<std::string>{"2"});
}

// A line with a booking identity (the quick sale's) is found in the closed
// order by it too, and the terminal named is the one that closed it.
TEST_F(MapaOutroTerminal, ALineWithABookingIdentityIsFoundByIt) {
    GravaTodos({"update pedidotemp set lancamento = 'a1b2' where cliente = 10 and produto = 2"});
    mapa_->FormShow();
    Seleciona(10);
    NoOutroTerminal(*db_, 2, Recebe(10, 900, 4));
    mapa_->DBGrid1->selectRow(1);
    mapa_->btnReimprimirSelecionadosClick();
    EXPECT_EQ(Mostrados(DialogKind::Error),
              std::vector<std::string>{"O item PORÇÃO DE FRITAS da comanda 10 já foi fechado no pedido 900, no "
                                       "terminal 4. Nenhum pedido foi reimpresso."});
}

TEST_F(MapaOutroTerminal, ReprintOfNoSelectedLineSaysSoAndQueuesNothing) {
    Seleciona(10);
    mapa_->DBGrid1->clearSelection();
    mapa_->btnReimprimirSelecionadosClick();
    EXPECT_EQ(Mostrados(DialogKind::Warning),
              std::vector<std::string>{"Nenhum item selecionado: selecione na lista os itens a reimprimir."});
    EXPECT_TRUE(Linhas("select codigo from impressao").empty());
}

// Of the lines selected, one still there and one gone: nothing is queued,
// and the reprint of what is left works once the map shows it.
TEST_F(MapaOutroTerminal, ReprintOfSelectedLinesQueuesNoneWhenOneIsGone) {
    Seleciona(10);
    NoOutroTerminal(*db_, 2, Cancela(10, 2));
    mapa_->DBGrid1->selectRow(0);
    mapa_->DBGrid1->selectRow(1);
    mapa_->btnReimprimirSelecionadosClick();
    ASSERT_EQ(Mostrados(DialogKind::Error).size(), 1u);
    EXPECT_EQ(Mostrados(DialogKind::Error)[0].rfind("O item PORÇÃO DE FRITAS da comanda 10 foi cancelado no terminal 2 ", 0),
              0u);
    EXPECT_EQ(Mostrados(DialogKind::Error)[0].find("CERVEJA"), std::string::npos);
    EXPECT_TRUE(Linhas("select codigo from impressao").empty());
    ASSERT_EQ(mapa_->DBGrid1->rowCount(), 1);
    mapa_->DBGrid1->selectRow(0);
    mapa_->btnReimprimirSelecionadosClick();
    EXPECT_EQ(Linhas("select cliente, produto from impressao"), std::vector<std::string>{"10|1"});
    EXPECT_EQ(dialogos_->Shown().back().text, "Reimpressão solicitada!");
}

// The tab the map shows was received elsewhere: the actions on the whole
// tab tell it and do nothing.
TEST_F(MapaOutroTerminal, ActionsOnATabReceivedElsewhereTellItAndDoNothing) {
    const std::string motivo =
        "A comanda 10 não tem mais itens abertos: foi fechada, unida a outra ou cancelada em outro terminal. ";
    const struct {
        const char* nome;
        std::function<void()> clica;
        const char* nadaFeito;
    } acoes[] = {
        {"Qtde Pessoas", [this] { mapa_->btnQtdePessoasClick(); }, "Nada foi alterado."},
        {"Receber", [this] { mapa_->btnReceberClick(); }, "Nada foi recebido."},
        {"Pré-Fechamento", [this] { mapa_->btnPreFechamentoClick(); }, "Nenhuma conta foi impressa."},
    };
    for (const auto& acao : acoes) {
        SCOPED_TRACE(acao.nome);
        ComandasIniciais();
        mapa_->FormShow();
        Seleciona(10);
        dialogos_->ClearShown();
        modais_ = 0;
        NoOutroTerminal(*db_, 2, Recebe(10, 900, 2));
        acao.clica();
        EXPECT_EQ(Mostrados(DialogKind::Error), std::vector<std::string>{motivo + acao.nadaFeito});
        EXPECT_EQ(modais_, 0);
        EXPECT_TRUE(recebimentos_.empty());
        EXPECT_TRUE(Linhas("select codigo from prefechamento").empty());
        EXPECT_EQ(mapa_->gridMapa->Quantidade(), 2);
    }
}

// Received while the people count was being typed: nothing is changed, the
// cashier is told and the tile leaves the map.
TEST_F(MapaOutroTerminal, PeopleCountOfATabReceivedWhileTypingIsNotSaved) {
    Seleciona(10);
    acoes_.push_back([this](QDialog& d) {
        auto& dlg = dynamic_cast<TfMudaPessoas&>(d);
        NoOutroTerminal(*db_, 2, Recebe(10, 900, 2));
        dlg.edtpessoas->setText("5");
        dlg.btnConfirmarClick();
        EXPECT_FALSE(dlg.isVisible());
    });
    mapa_->btnQtdePessoasClick();
    EXPECT_EQ(Mostrados(DialogKind::Error),
              std::vector<std::string>{"A comanda 10 não tem mais itens abertos: foi fechada, unida a outra ou "
                                       "cancelada em outro terminal. Nada foi alterado."});
    EXPECT_EQ(mapa_->gridMapa->Quantidade(), 2);
}

} // namespace
