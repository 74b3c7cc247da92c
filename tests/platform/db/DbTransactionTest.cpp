// Transactions on a real embedded database: retaining commits and rollbacks,
// the lock wait between two connections, and the cursors a transaction closes.
#include "platform/db/DbQuery.h"
#include "platform/db/DbScript.h"
#include "platform/db/DbStatement.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace {

class DbTransactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn_ = db_.Connect();
        TDbScript(*conn_).Execute("create table t (id integer primary key, v integer); commit;"
                                  "insert into t values (1, 10); commit;");
    }

    int Count(TDbConnection& c) {
        TDbTransaction reader(c);
        TDbQuery q(c, &reader);
        q.SetSQL("select count(*) from t");
        q.Open();
        return q.Fields(0).AsInteger();
    }

    TempDatabase db_;
    std::unique_ptr<TDbConnection> conn_;
};

TEST_F(DbTransactionTest, CommitRetainingKeepsTheTransactionAndRollbackRetainingUndoes) {
    TDbTransaction tr(*conn_);
    TDbQuery ins(*conn_, &tr);
    ins.SetSQL("insert into t (id, v) values (:id, 0)");
    ins.ParamByName("id").SetInteger(2);
    ins.ExecSQL();
    tr.CommitRetaining();
    EXPECT_TRUE(tr.Active());
    auto other = db_.Connect();
    EXPECT_EQ(Count(*other), 2);

    ins.ParamByName("id").SetInteger(3);
    ins.ExecSQL();  // the prepared statement survives the retaining commit
    tr.RollbackRetaining();
    EXPECT_TRUE(tr.Active());
    EXPECT_EQ(Count(*other), 2);

    ins.ParamByName("id").SetInteger(4);
    ins.ExecSQL();
    tr.Rollback();
    EXPECT_FALSE(tr.Active());
    EXPECT_EQ(Count(*other), 2);
    tr.Commit();  // ending an inactive transaction does nothing
    EXPECT_THROW((tr.StartTransaction(), tr.StartTransaction()), EDatabaseError);
}

// A unit of work that only read is ended (the transaction is inactive and
// starts again at its next use); one that wrote, or locked a row WITH LOCK
// (a lock clause even in lower case after a subquery), is left to its own
// commit or rollback, and one committed retaining is ended after.
TEST_F(DbTransactionTest, EndIfUnwrittenEndsOnlyAUnitThatWroteNothing) {
    const struct {
        const char* sql;
        bool ends;
    } casos[] = {
        {"select v from t where id = 1", true},
        {"select v from t where id = (select min(id) from t) with lock", false},
        {"select v from t where id = 1 for update with lock", false},
        {"select 'with lock' from t where id = 1", true},
        {"update t set v = v + 1 where id = 1", false},
    };
    for (const auto& c : casos) {
        TDbTransaction tr(*conn_);
        TDbQuery q(*conn_, &tr);
        q.SetSQL(c.sql);
        if (q.SQL().rfind("select", 0) == 0)
            q.Open();
        else
            q.ExecSQL();
        EXPECT_EQ(tr.EndIfUnwritten(), c.ends) << c.sql;
        EXPECT_EQ(tr.Active(), !c.ends) << c.sql;
        tr.CommitRetaining();
        EXPECT_EQ(tr.EndIfUnwritten(), !c.ends) << c.sql;
        EXPECT_FALSE(tr.Active()) << c.sql;
        TDbQuery leitura(*conn_, &tr);
        leitura.SetSQL("select count(*) from t");
        leitura.Open();  // starts it again
        EXPECT_TRUE(tr.Active()) << c.sql;
    }
}

// The second writer of a row waits for it as long as its lock time-out
// says, or (0) is refused at once; Firebird reports both as an update
// conflict.
TEST_F(DbTransactionTest, SecondWriterGetsLockTimeoutError) {
    TDbTransaction first(*conn_);
    TDbQuery upd1(*conn_, &first);
    upd1.SetSQL("update t set v = 11 where id = 1");
    upd1.ExecSQL();

    auto other = db_.Connect();
    for (const int lockTimeout : {1, 0}) {
        TDbTransaction second(*other);
        EXPECT_EQ(second.LockTimeout, 10);
        second.LockTimeout = lockTimeout;  // keeps the test short; the wait is bounded either way
        TDbQuery upd2(*other, &second);
        upd2.SetSQL("update t set v = 12 where id = 1");
        const auto start = std::chrono::steady_clock::now();
        try {
            upd2.ExecSQL();
            ADD_FAILURE() << "the second writer did not fail, lock time-out " << lockTimeout;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.GdsCode, isc_deadlock) << e.what();
            EXPECT_NE(std::string(e.what()).find("update conflicts with concurrent update"), std::string::npos)
                << e.what();
        }
        if (lockTimeout == 0) {
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << "no wait";
        }
    }
    first.Commit();
}

// A read-only snapshot sees the database as it was at its start, whatever
// is committed meanwhile, and writes nothing.
TEST_F(DbTransactionTest, ReadOnlySnapshotSeesOneMomentAndWritesNothing) {
    TDbTransaction leitura(*conn_);
    leitura.ReadOnlySnapshot = true;
    TDbQuery q(*conn_, &leitura);
    q.SetSQL("select sum(v) from t");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 10);
    auto outra = db_.Connect();
    TDbScript(*outra).Execute("update t set v = 20; insert into t values (2, 5); commit;");
    q.Close();
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 10);
    TDbQuery escrita(*conn_, &leitura);
    escrita.SetSQL("update t set v = 30");
    EXPECT_THROW(escrita.ExecSQL(), EDatabaseError);
    leitura.Commit();
    q.Close();
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 25);
}

TEST_F(DbTransactionTest, DisconnectRollsBackAndClosesDatasets) {
    bool beforeDisconnect = false, afterConnect = false;
    conn_->BeforeDisconnect = [&](TDbConnection&) { beforeDisconnect = true; };
    conn_->AfterConnect = [&](TDbConnection&) { afterConnect = true; };
    TDbQuery sel(*conn_);
    sel.SetSQL("select * from t");
    sel.Open();
    TDbQuery ins(*conn_);
    ins.SetSQL("insert into t values (5, 5)");
    ins.ExecSQL();
    conn_->Disconnect();
    EXPECT_TRUE(beforeDisconnect);
    EXPECT_FALSE(sel.Active());
    EXPECT_FALSE(conn_->DefaultTransaction().Active());
    sel.Open();  // connects again on use
    EXPECT_TRUE(afterConnect);
    EXPECT_EQ(sel.RecordCount(), 1);
}

} // namespace

namespace {

// A statement kept across transactions whose cursor was still open when its
// transaction ended (a reply given up halfway, a failure rolled back, a
// commit): the engine closed the cursor with the transaction, and the next
// run, on the next transaction, reads every row again. Through the server
// as with the embedded engine.
TEST(DbStatementCursor, KeptStatementRunsAgainAfterItsTransactionEndedUnderAnOpenCursor) {
    std::vector<TempDatabase::TMode> modos{TempDatabase::TMode::Embedded};
    if (TempDatabase::ServerListening()) modos.push_back(TempDatabase::TMode::Server);
    const std::pair<const char*, void (TDbTransaction::*)()> fins[] = {
        {"Rollback", &TDbTransaction::Rollback},
        {"Commit", &TDbTransaction::Commit},
        {"RollbackRetaining", &TDbTransaction::RollbackRetaining},
        {"CommitRetaining", &TDbTransaction::CommitRetaining},
    };
    for (const TempDatabase::TMode modo : modos) {
        TempDatabase db(modo);
        auto conn = db.Connect();
        TDbScript(*conn).Execute("create table t (id integer primary key, d integer); commit;"
                                 "insert into t values (1, 1); insert into t values (2, 0);"
                                 "insert into t values (3, 1); commit;");
        TDbTransaction t(*conn);
        // The rows read (up to `ate`), or the failure.
        const auto linhas = [&](TDbStatement& s, size_t ate) {
            std::string texto;
            try {
                s.Execute(t, {});
                std::vector<TDbValue> lidas;
                while (lidas.size() < ate && s.Fetch(lidas)) {
                }
                for (const TDbValue& v : lidas) texto += v.AsString() + ";";
            } catch (const EDatabaseError& e) {
                texto += e.what();
            }
            return texto;
        };
        const std::string sql = "select id from t order by id";
        for (const auto& [nome, fim] : fins) {
            SCOPED_TRACE(std::string(modo == TempDatabase::TMode::Server ? "servidor " : "embutido ") + nome);
            EXPECT_EQ(linhas(conn->KeptStatement(t, sql), 1), "1;");  // given up after the first row
            (t.*fim)();
            EXPECT_EQ(linhas(conn->KeptStatement(t, sql), 10), "1;2;3;");
            EXPECT_EQ(linhas(conn->KeptStatement(t, sql), 10), "1;2;3;");
        }
        // A fetch that fails (a division by zero on the second row): run
        // again in its transaction, and after it was rolled back.
        const std::string falha = "select 1 / d from t order by id";
        SCOPED_TRACE(modo == TempDatabase::TMode::Server ? "servidor falha" : "embutido falha");
        for (const bool desfaz : {false, true, true}) {
            const std::string lidas = linhas(conn->KeptStatement(t, falha), 10);
            EXPECT_NE(lidas.find("divide by zero"), std::string::npos) << lidas;
            if (desfaz) t.Rollback();
        }
        EXPECT_EQ(linhas(conn->KeptStatement(t, sql), 10), "1;2;3;");
    }
}

} // namespace

namespace {

// Statements the engine types as selects that write, and those that do not,
// as the two mechanisms that ask "did the unit write?" see them: the idle
// commit ends only a unit that cannot have written, and after a connection
// the server ended, the next step of a unit is run again on a new connection
// only when the unit cannot have written (the old connection's writes died
// with it: running on would commit the rest without them). Through the
// server as with the embedded engine; the routines and the view are made
// after the connection first read the catalogue (a select before them).
// Code that only reads is told apart from code that writes, or reads from
// code that writes.
TEST(DbStatementWrites, UnitThatMayHaveWrittenIsNeverEndedIdleNorRunAgainOnANewConnection) {
    std::vector<TempDatabase::TMode> modos{TempDatabase::TMode::Embedded};
    if (TempDatabase::ServerListening()) modos.push_back(TempDatabase::TMode::Server);
    const struct {
        const char* caso;
        const char* sql;
        bool escreve;
    } casos[] = {
        {"select simples", "select v from t where id = 1", false},
        {"select de uma tabela chamada como texto", "select 'sobe' from t", false},
        {"select com lock", "select v from t where id = 1 with lock", true},
        {"execute block com suspend que insere",
         "execute block returns (n integer) as begin insert into t values (2, 20); n = row_count; suspend; end", true},
        {"procedimento selecionável que altera", "select n from sobe", true},
        {"procedimento selecionável numa subconsulta", "select v from t where v < (select n from \"SOBE\")", true},
        {"view sobre o procedimento", "select n from vsobe", true},
        {"função que insere", "select insere(3) from rdb$database", true},
        {"procedimento que só lê de outro que altera", "select n from repassa", true},
        {"procedimento selecionável que só lê", "select n from le", false},
        {"função que só lê, com INSERT num comentário", "select valor(1) from t", false},
        {"insert", "insert into t values (4, 40)", true},
        {"update com returning", "update t set v = v + 1 where id = 1 returning v", true},
    };
    for (const TempDatabase::TMode modo : modos) {
        TempDatabase db(modo);
        auto conn = db.Connect();
        TDbScript(*conn).Execute("create table t (id integer, v integer); commit;"
                                 "insert into t values (1, 10); commit;");
        EXPECT_EQ(db.Value("select count(*) from t"), "1");
        {
            TDbTransaction leitura(*conn);
            TDbStatement antes(*conn);
            antes.Prepare(leitura, "select v from t");  // the catalogue read before the routines exist
        }
        TDbScript(*conn).Execute(
            "set term ^ ;"
            "create procedure sobe returns (n integer) as begin update t set v = v + 1; n = row_count; suspend; end^"
            "create function insere (x integer) returns integer as begin insert into t values (:x, 0); return 1; end^"
            "create procedure le returns (n integer) as begin for select v from t into :n do suspend; end^"
            "create function valor (x integer) returns integer as begin -- insert into t\n"
            "  return (select max(v) from t where id = :x); end^"
            "set term ; ^"
            "create view vsobe as select n from sobe; commit;\n"
            "set term ^ ;\n"
            "create procedure repassa returns (n integer) as begin for select n from vsobe into :n do suspend; end^\n"
            "set term ; ^\ncommit;");
        const std::string guardado = db.Value("select count(*) || '/' || sum(v) from t");
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(modo == TempDatabase::TMode::Server ? "servidor: " : "embutido: ") + c.caso);
            // The statement, its rows read to the end.
            const auto roda = [&](TDbTransaction& tr, const char* sql) {
                TDbStatement s(*conn);
                s.Prepare(tr, sql);
                s.Execute(tr, {});
                std::vector<TDbValue> linha;
                while (s.Fetch(linha)) {
                }
            };
            {
                TDbTransaction tr(*conn);
                roda(tr, c.sql);
                EXPECT_EQ(tr.EndIfUnwritten(), !c.escreve);
                EXPECT_EQ(tr.Active(), c.escreve);
                tr.Rollback();
            }
            TDbTransaction tr(*conn);
            std::string anexacao;
            tr.RetryingLoss([&] {
                roda(tr, c.sql);
                TDbStatement id(*conn);
                id.Prepare(tr, "select current_connection from rdb$database");
                id.Execute(tr, {});
                std::vector<TDbValue> linha;
                id.Fetch(linha);
                anexacao = linha.at(0).AsString();
                id.CloseCursor();
            });
            db.ExecuteAll({"delete from mon$attachments where mon$attachment_id = " + anexacao});
            int vezes = 0;
            bool perdida = false;
            try {
                tr.RetryingLoss([&] {
                    ++vezes;
                    roda(tr, "select count(*) from t");
                });
            } catch (const EDbConnectionLost&) {
                perdida = true;
            }
            EXPECT_EQ(perdida, c.escreve);
            EXPECT_EQ(vezes, c.escreve ? 1 : 2);
            tr.Rollback();
            EXPECT_EQ(db.Value("select count(*) || '/' || sum(v) from t"), guardado) << "nada da unidade ficou";
        }
    }
}

} // namespace
