// A commit whose answer is lost is settled by the server: each unit of work
// that wrote takes its transaction's number just before its commit, and
// after the loss the layer connects again and asks the server what became
// of that transaction. The terminal reaches the server through a relay that
// cuts a connection once the server has done the work.
#include "platform/db/DbQuery.h"
#include "platform/db/DbScript.h"
#include "platform/db/DbStatement.h"
#include "platform/db/DbStoredUnit.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/DbUnitsInDoubt.h"
#include "platform/db/EDatabaseError.h"
#include "tests/support/RepasseTcp.h"
#include "tests/support/CorteAntesDoCommit.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class DbUnidadeGravada : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TempDatabase::ServerListening()) GTEST_SKIP() << "nenhum servidor Firebird em 127.0.0.1:3050";
        db_ = std::make_unique<TempDatabase>(TempDatabase::TMode::Server);
        db_->ExecuteAll({"create table t (n integer)"});
        repasse_ = std::make_unique<RepasseTcp>(std::stoi(db_->Params().Port));
        duvidas_ = std::make_shared<TDbUnitsInDoubt>(Arquivo());
        conexao_.Params = db_->Params();
        conexao_.Params.Port = std::to_string(repasse_->Porta());
        conexao_.Params.SettlesLostCommits = true;
        conexao_.Params.UnitsInDoubt = duvidas_;
    }

    std::filesystem::path Arquivo() const { return std::filesystem::path(pasta_.Path()) / "duvidas"; }
    int Linhas(const std::string& tabela) const { return std::stoi(db_->Value("select count(*) from " + tabela)); }

    // Inserts a row of t in `transacao`.
    void Insere(TDbTransaction& transacao, int n) {
        TDbQuery q(transacao.Connection(), &transacao);
        q.SetSQL("insert into t values (" + std::to_string(n) + ")");
        q.ExecSQL();
    }
    dbunit::TAnswer Pergunta(const std::string& identidade) {
        std::string motivo;
        return dbunit::Ask(conexao_, identidade, motivo);
    }

    // Writes a row of t in `transacao` and commits it, with the relay armed
    // to cut the commit's answer once the row is stored.
    void GravaComRespostaPerdida(TDbTransaction& transacao) {
        Insere(transacao, 1);
        TempDatabase* db = db_.get();
        repasse_->CortaQuando([db] { return db->Value("select count(*) from t") != "0"; });
        transacao.CommitRetaining();
    }

    TempDir pasta_;
    std::unique_ptr<TempDatabase> db_;
    std::unique_ptr<RepasseTcp> repasse_;
    std::shared_ptr<TDbUnitsInDoubt> duvidas_;
    TDbConnection conexao_;
};

// What the server records of a unit's transaction: committed, stored; rolled
// back, not stored, also when the server undid its work (which Firebird
// records as committed for a transaction that kept its undo log) and when
// the server rolled it back for a connection that broke in its middle.
TEST_F(DbUnidadeGravada, TheServerTellsAUnitCommittedFromOneUndone) {
    TDbTransaction transacao(conexao_);
    Insere(transacao, 1);
    const std::string gravada = dbunit::IdentityOf(transacao);
    transacao.Commit();
    Insere(transacao, 2);
    const std::string desfeita = dbunit::IdentityOf(transacao);
    transacao.Rollback();
    Insere(transacao, 3);
    const std::string cortada = dbunit::IdentityOf(transacao);
    repasse_->CortaQuando([] { return true; });
    EXPECT_THROW(Insere(transacao, 4), EDbConnectionLost);
    ASSERT_TRUE(repasse_->Cortou());
    transacao.Rollback();

    EXPECT_EQ(Pergunta(gravada), dbunit::TAnswer::Stored);
    EXPECT_EQ(Pergunta(desfeita), dbunit::TAnswer::NotStored);
    EXPECT_EQ(Pergunta(cortada), dbunit::TAnswer::NotStored);
    EXPECT_EQ(db_->Rows("select n from t"), std::vector<std::string>{"1"});
    // What this layer cannot ask: a unit kept by the program of an older
    // version (a random identity), or of another database at the same place
    // (restored from a copy).
    EXPECT_EQ(Pergunta("0123456789abcdef0123456789abcdef"), dbunit::TAnswer::Unknowable);
    EXPECT_EQ(Pergunta(gravada.substr(0, gravada.find('@')) + "@00000000"), dbunit::TAnswer::Unknowable);
}

// The commit reached the server and its answer was lost: asked again on a
// new connection, the server holds it; the commit returns, once stored.
TEST_F(DbUnidadeGravada, ACommitStoredWhoseAnswerWasLostReturnsStored) {
    TDbTransaction transacao(conexao_);
    GravaComRespostaPerdida(transacao);
    ASSERT_TRUE(repasse_->Cortou());
    EXPECT_TRUE(transacao.StoredAfterLoss());
    EXPECT_EQ(Linhas("t"), 1);
    EXPECT_FALSE(duvidas_->Waiting());
    // The transaction goes on as usual on the new connection.
    Insere(transacao, 2);
    transacao.Commit();
    EXPECT_FALSE(transacao.StoredAfterLoss());
    EXPECT_EQ(Linhas("t"), 2);
}

// The connection broke after all the unit's work, at the question for its
// identity, and before the commit (as when the server ends the connection
// first): the commit is never sent; the loss is raised, nothing is stored,
// nothing is left in doubt, and the unit done again after the rollback is
// stored once.
TEST_F(DbUnidadeGravada, AConnectionBrokenBeforeTheCommitStoresNothingAndLeavesNoDoubt) {
    TDbTransaction transacao(conexao_);
    Insere(transacao, 1);
    TempDatabase* db = db_.get();
    repasse_->CortaQuando(DepoisDaUltimaGravacao([db](const std::string& sql) { return db->Value(sql, "0"); }));
    EXPECT_THROW(transacao.Commit(), EDbConnectionLost);
    ASSERT_TRUE(repasse_->Cortou());
    transacao.Rollback();
    EXPECT_EQ(Linhas("t"), 0);
    EXPECT_FALSE(duvidas_->Waiting());
    Insere(transacao, 1);
    transacao.Commit();
    EXPECT_EQ(Linhas("t"), 1);
}

// The answer is lost and the server stays out of reach: the unit is in
// doubt, kept in the file with what it was. A program started again reads
// it and, once the server answers, tells it once.
TEST_F(DbUnidadeGravada, AUnitInDoubtIsToldOnceWhenTheServerAnswersEvenAfterARestart) {
    TDbTransaction transacao(conexao_);
    conexao_.Connect();
    repasse_->RecusaNovas(true);
    transacao.DescribeUnit("A entrada de R$ 50,00 foi gravada.", "A entrada de R$ 50,00 não foi gravada.");
    std::string identidade;
    try {
        GravaComRespostaPerdida(transacao);
        FAIL() << "o commit não ficou em dúvida";
    } catch (const EDbCommitInDoubt& e) {
        identidade = e.Identity;
    }
    transacao.Rollback();
    EXPECT_EQ(Linhas("t"), 1);
    EXPECT_TRUE(duvidas_->Waiting());
    EXPECT_THROW(duvidas_->Settle(conexao_), EDbConnectionLost) << "still out of reach";

    // Started again: only the file remains.
    TDbUnitsInDoubt depois(Arquivo());
    ASSERT_TRUE(depois.Waiting());
    repasse_->RecusaNovas(false);
    EXPECT_EQ(depois.Settle(conexao_), std::vector<std::string>{"A entrada de R$ 50,00 foi gravada."});
    EXPECT_FALSE(depois.Waiting());
    EXPECT_TRUE(depois.Settle(conexao_).empty());
    EXPECT_FALSE(TDbUnitsInDoubt(Arquivo()).Waiting()) << "told once";
    EXPECT_EQ(Pergunta(identidade), dbunit::TAnswer::Stored);
}

// A unit a screen holds is its own to tell: it is not told here until the
// screen lets it go; a unit the server never stored is told so, and one
// this layer cannot ask (kept by the program of an older version) is told
// as one that can no longer be known.
TEST_F(DbUnidadeGravada, AHeldUnitWaitsForItsScreenAndOneNeverStoredIsToldSo) {
    TDbTransaction transacao(conexao_);
    Insere(transacao, 1);
    const std::string desfeita = dbunit::IdentityOf(transacao);
    transacao.Rollback();
    duvidas_->Keep({desfeita, "gravada", "não gravada"});
    duvidas_->Hold(desfeita);
    EXPECT_FALSE(duvidas_->Waiting());
    EXPECT_TRUE(duvidas_->Settle(conexao_).empty());
    duvidas_->Release(desfeita);
    EXPECT_EQ(duvidas_->Settle(conexao_), std::vector<std::string>{"não gravada"});

    duvidas_->Keep({"0123456789abcdef0123456789abcdef", "gravada", "não gravada"});
    const std::vector<std::string> contadas = duvidas_->Settle(conexao_);
    ASSERT_EQ(contadas.size(), 1u);
    EXPECT_NE(contadas[0].find("Não é mais possível saber se a gravação feita em "), std::string::npos) << contadas[0];
    EXPECT_FALSE(duvidas_->Waiting());
}

// The question waits for a transaction of the broken connection that the
// server has not ended yet; while it lives, the answer is not known, and
// then it is the one that transaction's end gives.
TEST_F(DbUnidadeGravada, TheQuestionWaitsForTheUnitsTransactionToEnd) {
    auto outra = db_->Connect();
    outra->Params.SettlesLostCommits = true;
    TDbTransaction viva(*outra);
    Insere(viva, 1);
    const std::string primeira = dbunit::IdentityOf(viva);
    EXPECT_EQ(Pergunta(primeira), dbunit::TAnswer::Unknown);
    // Told at the first action of any screen: there it is not waited for
    // (a connection that is not this terminal's is never ended), and the
    // action goes on.
    duvidas_->Keep({primeira, "gravada", "não gravada"});
    const auto antes = std::chrono::steady_clock::now();
    EXPECT_TRUE(duvidas_->Settle(conexao_).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - antes, std::chrono::seconds(2));
    EXPECT_TRUE(duvidas_->Waiting());
    EXPECT_EQ(outra->Losses(), 0) << "another's connection is never ended";
    viva.Commit();
    EXPECT_EQ(duvidas_->Settle(conexao_), std::vector<std::string>{"gravada"});
    EXPECT_EQ(Pergunta(primeira), dbunit::TAnswer::Stored);
    Insere(viva, 2);
    const std::string segunda = dbunit::IdentityOf(viva);
    viva.Rollback();
    EXPECT_EQ(Pergunta(segunda), dbunit::TAnswer::NotStored);
}

} // namespace
