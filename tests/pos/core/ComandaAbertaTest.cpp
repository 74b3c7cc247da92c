// The open tabs: a line taken out for a closed order is not a cancellation,
// a line deleted unmarked is; merges and people counts move whole tabs.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/FormatBR.h"
#include "platform/db/EDatabaseError.h"
#include "pos/core/uComandaAberta.h"
#include "pos/core/uGravacaoUnica.h"
#include "pos/core/uLancaVenda.h"
#include "tests/support/pos/udmFixture.h"

class ComandaAberta : public ModuloDados {
protected:
    void SetUp() override {
        ModuloDados::SetUp();
        Executa("insert into produtos (codigo, nome, cupom, venda, ativo) values (1, 'Chope', 'CHOPE', 5.5, 'S')");
        comanda_ = std::make_unique<TComandaAberta>(dm_->Banco, dm_->transacao);
    }
    void TearDown() override {
        comanda_.reset();
        ModuloDados::TearDown();
    }
    // A new line of the tab; its code.
    int Linha(int cliente, int pessoas = 1) {
        comanda_->Inclui({"CLIENTE", "PRODUTO", "QUANTIDADE", "PESSOAS"}, {cliente, 1, Currency(2), pessoas});
        return std::stoi(Le("select max(codigo) from pedidotemp"));
    }
    std::string Le(const std::string& sql) {
        TDbQuery q(dm_->Banco, &dm_->transacao);
        q.SetSQL(sql);
        q.Open();
        return q.Fields(0).AsString();
    }
    std::unique_ptr<TComandaAberta> comanda_;
};

TEST_F(ComandaAberta, ANewLineTakesItsPriceAndTotalFromTheTable) {
    Linha(5, 3);
    EXPECT_EQ(comanda_->Pessoas(5), 3);
    EXPECT_EQ(comanda_->Pessoas(6), std::nullopt);
    TDbQuery& linhas = comanda_->Linhas(5);
    ASSERT_EQ(linhas.RecordCount(), 1);
    EXPECT_EQ(linhas.FieldByName("PTOTAL").AsCurrency(), Currency(11));
}

TEST_F(ComandaAberta, OnlyAnUnmarkedDeletionIsACancellation) {
    const int cancelada = Linha(5);
    const int baixada = Linha(5);
    EXPECT_FALSE(comanda_->Marca(baixada, 6)) << "the line is not of tab 6";
    EXPECT_TRUE(comanda_->Marca(baixada, 5));
    EXPECT_TRUE(comanda_->Apaga(baixada));
    EXPECT_TRUE(comanda_->Apaga(cancelada));
    EXPECT_FALSE(comanda_->Apaga(cancelada)) << "already gone";
    EXPECT_EQ(Le("select count(*) from pedidotemp"), "0");
    EXPECT_EQ(Le("select count(*) from pedidoscanc"), "1");
}

TEST_F(ComandaAberta, MergeAndPeopleChangeMoveTheWholeTab) {
    Linha(5, 2);
    Linha(5, 2);
    Linha(7, 4);
    comanda_->Une(5, 7, 4);
    EXPECT_EQ(comanda_->Pessoas(5), std::nullopt);
    EXPECT_EQ(Le("select count(*) from pedidotemp where cliente = 7 and pessoas = 4"), "3");
    comanda_->MudaPessoas(7, 6);
    EXPECT_EQ(comanda_->Pessoas(7), 6);
}

// Checked lines go to the server in batches: each batch counts only the lines
// it stored, whatever columns each line names, so a refused line in a later
// batch still shows in the count.
TEST_F(ComandaAberta, CheckedLinesCountOnlyThoseStoredAcrossBatches) {
    Executa("insert into clientes (codigo, nome, tipo) values (5, 'Mesa 5', 1)");
    Executa("update or insert into garcon (codigo, nome) values (0, 'Balcão') matching (codigo)");
    std::vector<TLinhaComanda> linhas;
    for (int i = 0; i < 30; ++i)
        linhas.push_back(i % 2 ? TLinhaComanda{{"CLIENTE", "PRODUTO"}, {5, 1}}
                               : TLinhaComanda{{"CLIENTE", "PRODUTO", "QUANTIDADE", "OBS"},
                                               {5, 1, Currency(2), std::string("sem gelo")}});
    linhas[27] = {{"CLIENTE", "PRODUTO"}, {5, 777}};  // no such product
    EXPECT_EQ(comanda_->IncluiConferidas(linhas), 29u);
    EXPECT_EQ(Le("select count(*) from pedidotemp"), "29");
    EXPECT_EQ(Le("select count(*) from pedidotemp where obs = 'sem gelo' and quantidade = 2"), "15");
    EXPECT_EQ(comanda_->IncluiConferidas({}), 0u);
}

// An order of 30 lines goes in two batches (25 and 5). The server ended the
// connection (as a restart or an administrator would) while the second
// batch waited for a line another transaction holds (an uncommitted line
// with the code the 28th line is to get): the first batch died with the
// connection, so the order is refused whole as a lost connection, and not
// finished on a new connection, which would store the last 5 lines alone.
TEST_F(ComandaAberta, BatchesWhoseConnectionEndedBetweenThemAreRefusedWhole) {
    Executa("insert into clientes (codigo, nome, tipo) values (9, 'Mesa 9', 1)");
    Executa("update or insert into garcon (codigo, nome) values (0, 'Balcão') matching (codigo)");
    dm_->transacao.Commit();  // the product of SetUp too: the other tests find none when this one ends
    struct TLimpa {
        ~TLimpa() { GravaTodos({"delete from clientes where codigo = 9", "delete from produtos where codigo = 1"}); }
    } limpa;
    const std::vector<TLinhaComanda> linhas(30, TLinhaComanda{{"CLIENTE", "PRODUTO"}, {9, 1}});
    const long long g = std::stoll(Committed("select gen_id(gen_pedidotemp, 0) from rdb$database"));
    const std::string anexacao = Le("select current_connection from rdb$database");
    auto outra = db_->Connect();
    TDbTransaction segura(*outra);
    TDbQuery q(*outra, &segura);
    q.SetSQL("insert into pedidotemp (codigo, cliente, produto) values (" + std::to_string(g + 28) + ", 9, 1)");
    q.ExecSQL();
    dm_->transacao.LockTimeout = 20;
    std::string resultado;
    std::thread pedido([&] {
        try {
            resultado = std::to_string(comanda_->IncluiConferidas(linhas)) + " gravadas";
            dm_->transacao.Commit();
        } catch (const EDbConnectionLost&) {
            resultado = "conexão perdida";
            dm_->transacao.Rollback();
        }
    });
    // The 28th line took its code: the second batch waits on it.
    while (std::stoll(Committed("select gen_id(gen_pedidotemp, 0) from rdb$database")) < g + 28)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(db_->WaitForStatement("execute block", [] { return false; }));
    Grava("delete from mon$attachments where mon$attachment_id = " + anexacao);
    while (Committed("select count(*) from mon$attachments where mon$attachment_id = " + anexacao) != "0")
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    segura.Rollback();  // a batch run again would not wait now
    pedido.join();
    EXPECT_EQ(resultado, "conexão perdida");
    EXPECT_EQ(Committed("select count(*) from pedidotemp where cliente = 9"), "0") << "nada do pedido ficou";
}

// A booking identity is found, with its tab, while its line is open, after
// the line went into a closed order (with the order) and after it was
// cancelled (with who, on which terminal and when); a second line with the
// same identity is refused by the database, lines without one are not.
TEST_F(ComandaAberta, BookingIdentitiesAreFoundOpenOrClosedAndStoredOnce) {
    const std::vector<std::string> colunas{"CLIENTE", "PRODUTO", "LANCAMENTO"};
    comanda_->Inclui(colunas, {5, 1, std::string("aberta")});
    comanda_->Inclui(colunas, {6, 1, std::string("fechada")});
    comanda_->Inclui(colunas, {8, 1, std::string("cancelada")});
    comanda_->Inclui(colunas, {4, 1, std::string("excluida")});
    ASSERT_TRUE(comanda_->ApagaLancamento("cancelada", 8));
    Linha(6);
    Linha(6);
    Executa("insert into caixa (codigo, dataabertura, horaabertura, operador, sit, suprimento) "
            "values (7, current_date, current_time, 1, 'A', 0)");
    Executa("insert into pedido (codigo, cliente, caixa) values (900, 6, 7)");
    comanda_->CopiaParaPedido(comanda_->Linhas(6), 900);
    for (comanda_->Linhas().First(); !comanda_->Linhas().Eof(); comanda_->Linhas().Next()) {
        ASSERT_TRUE(comanda_->Marca(comanda_->Linhas().FieldByName("CODIGO").Value(), 6));
        ASSERT_TRUE(comanda_->Apaga(comanda_->Linhas().FieldByName("CODIGO").Value()));
    }
    // Tab 4 is received into order 901 on terminal 3, and that sale deleted
    // there, as the register consultation deletes a sale.
    Executa("insert into usuarios (codigo, login, senha) values (9, 'MARIA', 'x')");
    Executa("insert into pedido (codigo, cliente, caixa) values (901, 4, 7)");
    comanda_->CopiaParaPedido(comanda_->Linhas(4), 901);
    comanda_->Linhas().First();
    ASSERT_TRUE(comanda_->Marca(comanda_->Linhas().FieldByName("CODIGO").Value(), 4));
    ASSERT_TRUE(comanda_->Apaga(comanda_->Linhas().FieldByName("CODIGO").Value()));
    Executa("execute procedure registra_venda_excluida(901, 9, 3)");
    Executa("delete from itenspedido where pedido = 901");
    Executa("delete from pedido where codigo = 901");
    const auto lancados = comanda_->Lancados({"aberta", "fechada", "cancelada", "excluida", "nunca"});
    ASSERT_EQ(lancados.size(), 4u);
    EXPECT_EQ(lancados.at("aberta").Cliente, 5);
    EXPECT_EQ(lancados.at("aberta").Pedido, 0);
    EXPECT_FALSE(lancados.at("aberta").Cancelamento);
    EXPECT_EQ(lancados.at("fechada").Cliente, 6);
    EXPECT_EQ(lancados.at("fechada").Pedido, 900);
    EXPECT_FALSE(lancados.at("fechada").Cancelamento);
    const TLancamentoGravado& cancelada = lancados.at("cancelada");
    EXPECT_EQ(cancelada.Cliente, 8);
    EXPECT_EQ(cancelada.Pedido, 0);
    ASSERT_TRUE(cancelada.Cancelamento);
    EXPECT_EQ(cancelada.Cancelamento->Terminal, dm_->rota.vTerminal);
    EXPECT_EQ(cancelada.Cancelamento->Responsavel, Le("select current_user from rdb$database"));
    EXPECT_FALSE(cancelada.Exclusao);
    const TLancamentoGravado& excluida = lancados.at("excluida");
    EXPECT_EQ(excluida.Cliente, 4);
    EXPECT_FALSE(excluida.Cancelamento);
    ASSERT_TRUE(excluida.Exclusao);
    EXPECT_EQ(excluida.Exclusao->Pedido, 901);
    EXPECT_EQ(excluida.Exclusao->Terminal, 3);
    EXPECT_EQ(excluida.Exclusao->Responsavel, "MARIA");
    EXPECT_EQ(FormatBR::Data(excluida.Exclusao->Data), Le("select lpad(extract(day from current_date), 2, '0') || "
                                                         "'/' || lpad(extract(month from current_date), 2, '0') || "
                                                         "'/' || extract(year from current_date) from rdb$database"));
    EXPECT_TRUE(excluida.Desfeito() && cancelada.Desfeito() && !lancados.at("fechada").Desfeito());
    EXPECT_EQ(Le("select lancamento from itenspedido where pedido = 900 and lancamento is not null"), "fechada");
    EXPECT_THROW(comanda_->Inclui(colunas, {7, 1, std::string("aberta")}), EDatabaseError);
}

// A booked line moves or is cancelled only while it is open on the tab named:
// the other lines of that tab, and a line another terminal already took
// elsewhere, stay as they are.
TEST_F(ComandaAberta, ABookedLineMovesOrIsCancelledOnlyFromTheTabNamed) {
    const std::vector<std::string> colunas{"CLIENTE", "PRODUTO", "QUANTIDADE", "LANCAMENTO"};
    comanda_->Inclui(colunas, {5, 1, Currency(1), std::string("a")});
    comanda_->Inclui(colunas, {5, 1, Currency(1), std::string("b")});
    Linha(5);
    EXPECT_FALSE(comanda_->MudaLancamento("a", 6, {7, 0, 3, 2})) << "not on tab 6";
    EXPECT_TRUE(comanda_->MudaLancamento("a", 5, {7, 0, 3, 2}));
    EXPECT_EQ(Le("select cliente || '|' || mesa || '|' || pessoas from pedidotemp where lancamento = 'a'"), "7|3|2");
    EXPECT_EQ(Le("select count(*) from pedidotemp where cliente = 5"), "2");
    EXPECT_FALSE(comanda_->ApagaLancamento("b", 7)) << "not on tab 7";
    EXPECT_TRUE(comanda_->ApagaLancamento("b", 5));
    EXPECT_FALSE(comanda_->MudaLancamento("b", 5, {7, 0, 3, 2})) << "gone";
    EXPECT_EQ(Le("select count(*) from pedidotemp where cliente = 5"), "1");
    EXPECT_EQ(Le("select count(*) from pedidoscanc where cliente = 5"), "1") << "a cancellation";
}

// The quick sale's booking without its form: two lines booked on tab 5;
// the answer of that commit is taken as lost; tab 5 is received into order
// 902 and the sale deleted on terminal 2; booked again, nothing is stored
// twice and the message names the deleted sale. Not in doubt, the same
// lines would be booked as new.
TEST_F(ComandaAberta, ASaleBookedAgainAfterALostAnswerFindsItsDeletedSale) {
    const TDestinoLinha destino{5, 0, 1, 1};
    std::vector<TLinhaVenda> linhas{{1, "CHOPE", 1, Currency(2), "", Currency(), "l1", ",5,", false},
                                    {2, "CHOPE", 1, Currency(1), "", Currency(), "l2", ",5,", false}};
    TGravacaoUnica envio;
    const TVendaLancada primeira = LancaVenda(*comanda_, linhas, destino, envio);
    EXPECT_EQ(primeira.Novas.size(), 2u);
    EXPECT_TRUE(primeira.JaGravadas.empty());
    EXPECT_TRUE(primeira.Aviso.empty());
    dm_->transacao.CommitRetaining();
    ASSERT_TRUE(envio.Falhou(dm_->transacao, EDbCommitInDoubt("0123456789abcdef0123456789abcdef", "")));
    EXPECT_TRUE(envio.EmDuvida());

    Executa("insert into usuarios (codigo, login, senha) values (9, 'MARIA', 'x')");
    Executa("insert into caixa (codigo, dataabertura, horaabertura, operador, sit, suprimento) "
            "values (7, current_date, current_time, 1, 'A', 0)");
    Executa("insert into pedido (codigo, cliente, caixa) values (902, 5, 7)");
    comanda_->CopiaParaPedido(comanda_->Linhas(5), 902);
    for (comanda_->Linhas().First(); !comanda_->Linhas().Eof(); comanda_->Linhas().Next()) {
        ASSERT_TRUE(comanda_->Marca(comanda_->Linhas().FieldByName("CODIGO").Value(), 5));
        ASSERT_TRUE(comanda_->Apaga(comanda_->Linhas().FieldByName("CODIGO").Value()));
    }
    Executa("execute procedure registra_venda_excluida(902, 9, 2)");
    Executa("delete from itenspedido where pedido = 902");
    Executa("delete from pedido where codigo = 902");

    for (TLinhaVenda& l : linhas) l.Enviada = true;
    const TVendaLancada segunda = LancaVenda(*comanda_, linhas, destino, envio);
    EXPECT_TRUE(segunda.Novas.empty());
    EXPECT_EQ(segunda.JaGravadas.size(), 2u);
    EXPECT_EQ(Le("select count(*) from pedidotemp"), "0");
    EXPECT_EQ(segunda.Aviso.rfind("O pedido já estava gravado: a conexão caiu depois de o servidor gravá-lo. Os itens "
                                  "1 (CHOPE) e 2 (CHOPE) foram recebidos na venda 902, que foi excluída no terminal 2 "
                                  "por MARIA em ",
                                  0),
              0u)
        << segunda.Aviso;

    envio.Resolvida();
    EXPECT_EQ(LancaVenda(*comanda_, linhas, destino, envio).Novas.size(), 2u) << "not in doubt: nothing is asked";

    // The suite's database without the lines committed above.
    dm_->transacao.RollbackRetaining();
    Executa("update pedidotemp set cancelamento = 'N' where cliente = 5");
    Executa("delete from pedidotemp where cliente = 5");
    dm_->transacao.CommitRetaining();
}
