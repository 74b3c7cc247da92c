// A commit whose answer is lost is settled by the server: each unit of work
// that wrote records its identity in the connection's units table in its own
// transaction, and after the loss the layer connects again and asks for it.
// The terminal reaches the server through a relay that cuts a connection
// once the server has done the work.
#include "platform/db/DbQuery.h"
#include "platform/db/DbScript.h"
#include "platform/db/DbStatement.h"
#include "platform/db/DbStoredUnit.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/DbUnitsInDoubt.h"
#include "platform/db/EDatabaseError.h"
#include "tests/support/RepasseTcp.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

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
        db_->ExecuteAll({"create table t (n integer)",
                         "create table unidades (IDENTIDADE CHAR(32) NOT NULL, "
                         "GRAVADA_EM TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL)"});
        repasse_ = std::make_unique<RepasseTcp>(std::stoi(db_->Params().Port));
        duvidas_ = std::make_shared<TDbUnitsInDoubt>(Arquivo());
        conexao_.Params = db_->Params();
        conexao_.Params.Port = std::to_string(repasse_->Porta());
        conexao_.Params.UnitsTable = "unidades";
        conexao_.Params.UnitsInDoubt = duvidas_;
    }

    std::filesystem::path Arquivo() const { return std::filesystem::path(pasta_.Path()) / "duvidas"; }
    int Linhas(const std::string& tabela) const { return std::stoi(db_->Value("select count(*) from " + tabela)); }

    // Writes a row of t in `transacao` and commits it, with the relay armed
    // to cut the commit's answer once the row is stored.
    void GravaComRespostaPerdida(TDbTransaction& transacao) {
        TDbQuery q(conexao_, &transacao);
        q.SetSQL("insert into t values (1)");
        q.ExecSQL();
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

TEST_F(DbUnidadeGravada, AUnitThatWroteRecordsItsIdentityAndOneThatOnlyReadDoesNot) {
    TDbTransaction transacao(conexao_);
    TDbQuery q(conexao_, &transacao);
    q.SetSQL("select count(*) from t");
    q.Open();
    q.Close();
    transacao.Commit();
    EXPECT_EQ(Linhas("unidades"), 0);
    q.SetSQL("insert into t values (1)");
    q.ExecSQL();
    transacao.Commit();
    EXPECT_EQ(Linhas("unidades"), 1);
    EXPECT_FALSE(transacao.StoredAfterLoss());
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
    TDbQuery q(conexao_, &transacao);
    q.SetSQL("insert into t values (2)");
    q.ExecSQL();
    transacao.Commit();
    EXPECT_FALSE(transacao.StoredAfterLoss());
    EXPECT_EQ(Linhas("t"), 2);
}

// The server ended the connection before the commit (as an administrator
// deleting its attachment): the unit's identity cannot be written, so the
// commit is never sent; the loss is raised, nothing is stored, nothing is
// left in doubt, and the unit done again after the rollback is stored once.
TEST_F(DbUnidadeGravada, AConnectionEndedBeforeTheCommitStoresNothingAndLeavesNoDoubt) {
    TDbTransaction transacao(conexao_);
    TDbQuery q(conexao_, &transacao);
    q.SetSQL("insert into t values (1)");
    q.ExecSQL();
    q.SetSQL("select current_connection from rdb$database");
    q.Open();
    const std::string conexao = q.Fields(0).AsString();
    q.Close();
    db_->ExecuteAll({"delete from mon$attachments where mon$attachment_id = " + conexao});
    EXPECT_THROW(transacao.Commit(), EDbConnectionLost);
    transacao.Rollback();
    EXPECT_EQ(Linhas("t"), 0);
    EXPECT_FALSE(duvidas_->Waiting());
    q.SetSQL("insert into t values (1)");
    q.ExecSQL();
    transacao.Commit();
    EXPECT_EQ(Linhas("t"), 1);
    EXPECT_EQ(Linhas("unidades"), 1);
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
    EXPECT_THROW(duvidas_->Settle(conexao_, "unidades"), EDbConnectionLost) << "still out of reach";

    // Started again: only the file remains.
    TDbUnitsInDoubt depois(Arquivo());
    ASSERT_TRUE(depois.Waiting());
    repasse_->RecusaNovas(false);
    EXPECT_EQ(depois.Settle(conexao_, "unidades"), std::vector<std::string>{"A entrada de R$ 50,00 foi gravada."});
    EXPECT_FALSE(depois.Waiting());
    EXPECT_TRUE(depois.Settle(conexao_, "unidades").empty());
    EXPECT_FALSE(TDbUnitsInDoubt(Arquivo()).Waiting()) << "told once";
    EXPECT_EQ(db_->Value("select count(*) from unidades where identidade = '" + identidade + "'"), "1");
}

// A unit a screen holds is its own to tell: it is not told here until the
// screen lets it go; a unit the server never stored is told so.
TEST_F(DbUnidadeGravada, AHeldUnitWaitsForItsScreenAndOneNeverStoredIsToldSo) {
    duvidas_->Keep({"0123456789abcdef0123456789abcdef", "gravada", "não gravada"});
    duvidas_->Hold("0123456789abcdef0123456789abcdef");
    EXPECT_FALSE(duvidas_->Waiting());
    EXPECT_TRUE(duvidas_->Settle(conexao_, "unidades").empty());
    duvidas_->Release("0123456789abcdef0123456789abcdef");
    EXPECT_EQ(duvidas_->Settle(conexao_, "unidades"), std::vector<std::string>{"não gravada"});
    EXPECT_EQ(Linhas("unidades"), 0) << "the question leaves nothing behind";
}

// The question waits for a transaction of the broken connection that the
// server has not ended yet; while it lives, the answer is not known, and
// then it is the one that transaction's end gives.
TEST_F(DbUnidadeGravada, TheQuestionWaitsForTheUnitsTransactionToEnd) {
    auto outra = db_->Connect();
    TDbTransaction viva(*outra);
    TDbQuery q(*outra, &viva);
    q.SetSQL("insert into unidades (identidade) values ('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa')");
    q.ExecSQL();
    std::string motivo;
    EXPECT_EQ(dbunit::Ask(conexao_, "unidades", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", motivo), dbunit::TAnswer::Unknown);
    viva.Commit();
    EXPECT_EQ(dbunit::Ask(conexao_, "unidades", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", motivo), dbunit::TAnswer::Stored);
    q.SetSQL("insert into unidades (identidade) values ('bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb')");
    q.ExecSQL();
    viva.Rollback();
    EXPECT_EQ(dbunit::Ask(conexao_, "unidades", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", motivo),
              dbunit::TAnswer::NotStored);
}

// Rows older than the days kept go with the connection's first commit; the
// newer stay.
TEST_F(DbUnidadeGravada, OldIdentitiesAreCleared) {
    db_->ExecuteAll({"insert into unidades values ('velha', dateadd(-31 day to current_timestamp))",
                     "insert into unidades values ('recente', dateadd(-29 day to current_timestamp))"});
    TDbTransaction transacao(conexao_);
    TDbQuery q(conexao_, &transacao);
    q.SetSQL("insert into t values (1)");
    q.ExecSQL();
    transacao.Commit();
    EXPECT_EQ(db_->Value("select count(*) from unidades where identidade = 'velha'"), "0");
    EXPECT_EQ(db_->Value("select count(*) from unidades where identidade = 'recente'"), "1");
    EXPECT_EQ(Linhas("unidades"), 2);
}

} // namespace
