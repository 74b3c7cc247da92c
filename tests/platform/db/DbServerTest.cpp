// The layer through the Firebird server on 127.0.0.1:3050 (scripts/start-firebird).
#include "platform/db/DbDataSet.h"
#include "platform/db/DbScript.h"
#include "platform/db/DbTransaction.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

namespace {

class DbServerTest : public ::testing::Test {
protected:
    // Skips instead of failing when nothing listens, and creates the database only after the
    // check, so a skipped test leaves no file.
    void SetUp() override {
        if (!TempDatabase::ServerListening())
            GTEST_SKIP() << "O servidor Firebird não está em 127.0.0.1:3050 (rode scripts/start-firebird)";
        db_ = std::make_unique<TempDatabase>(TempDatabase::TMode::Server);
    }
    std::unique_ptr<TempDatabase> db_;
};

TEST_F(DbServerTest, ConnectsWritesAndReadsThroughTheServer) {
    auto c = db_->Connect();
    // The connect string is host/port:path, built from the server port and the temporary
    // database's path.
    EXPECT_EQ(c->ConnectString(), "127.0.0.1/" + TempDatabase::ServerPort() + ":" + db_->Path());
    TDbScript(*c).Execute("create table t (id integer primary key, nome varchar(30), valor numeric(15,2)); commit;");
    TDbDataSet ds(*c);
    ds.SetSQL("select * from t");
    ds.Open();
    ds.Append();
    ds.FieldByName("id").SetInteger(1);
    ds.FieldByName("nome").SetString("Pão de queijo");
    // The same string on both sides checks that numeric(15,2) keeps the sign and both decimals.
    ds.FieldByName("valor").SetCurrency(Currency::FromString("-4.75"));
    ds.Post();
    // Committed before the second connection reads, since it would not see uncommitted rows.
    c->DefaultTransaction().Commit();

    auto other = db_->Connect();
    TDbQuery q(*other);
    q.SetSQL("select nome, valor from t where id = :id");
    q.ParamByName("id").SetInteger(1);
    q.Open();
    EXPECT_EQ(q.FieldByName("nome").AsString(), "Pão de queijo");
    EXPECT_EQ(q.FieldByName("valor").AsCurrency(), Currency::FromString("-4.75"));
}

TEST_F(DbServerTest, WrongPasswordIsRefusedWithFirebirdsMessage) {
    TDbConnection c;
    c.Params = db_->Params();
    c.Params.Password = "senha-errada";
    try {
        c.Connect();
        FAIL();
    } catch (const EDatabaseError& e) {
        // Matched on the engine's message text, not on a code.
        EXPECT_NE(std::string(e.what()).find("password"), std::string::npos) << e.what();
    }
    // A refused Connect leaves the connection not connected.
    EXPECT_FALSE(c.Connected());
}

} // namespace
