// The script runner: splitting rules and both modes on a real database.
#include "platform/db/DbQuery.h"
#include "platform/db/DbScript.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/SqlScriptSplitter.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

namespace {

// Keeps only the Text of each statement the splitter yields, so expectations compare plain
// strings.
std::vector<std::string> Texts(const std::string& script) {
    std::vector<std::string> out;
    for (const auto& s : TSqlScriptSplitter(script).Statements()) out.push_back(s.Text);
    return out;
}

TEST(SqlScriptSplitterTest, SplitsOutsideLiteralsCommentsAndWithSetTerm) {
    EXPECT_EQ(Texts("insert into t values ('a;b'); -- c;d\n/* e;f */ ; select \"x;y\" from t;;  \n"),
                    (std::vector<std::string>{"insert into t values ('a;b')", "select \"x;y\" from t"}));
    EXPECT_EQ(Texts("select 1 from t"), (std::vector<std::string>{"select 1 from t"}));
    EXPECT_EQ(Texts("SET TERM ^ ;\ncreate procedure p as begin x = 1; end^\nset term ; ^\nselect 2 from t;"),
              (std::vector<std::string>{"create procedure p as begin x = 1; end", "select 2 from t"}));
    EXPECT_EQ(Texts("select q'{a;'b}' from t; select 3 from t"),
              (std::vector<std::string>{"select q'{a;'b}' from t", "select 3 from t"}));
    auto s = TSqlScriptSplitter("select 1 from t;\n\n-- comment\nselect 2 from t;").Statements();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[1].Number, 2);
    EXPECT_EQ(s[1].Line, 4);
}

class DbScriptTest : public ::testing::Test {
protected:
    void SetUp() override { conn_ = db_.Connect(); }
    // Runs a one-row query on conn_ without a transaction argument and returns its first column as
    // an integer.
    int Count(const std::string& sql) {
        TDbQuery q(*conn_);
        q.SetSQL(sql);
        q.Open();
        return q.Fields(0).AsInteger();
    }
    TempDatabase db_;
    std::unique_ptr<TDbConnection> conn_;
};

TEST_F(DbScriptTest, RunsStatementsTriggersAndBlocks) {
    TDbTransaction tr(*conn_);
    TDbScript script(*conn_, &tr);
    script.Execute(R"(
        create table t (id integer, txt varchar(20)); -- a comment; with a semicolon
        /* another; comment */
        create generator g;
        set term ^ ;
        create trigger t_bi for t before insert as
        begin
          if (new.id is null) then new.id = gen_id(g, 1);
        end^
        set term ; ^
        commit;
        insert into t (txt) values ('um;dois');
        insert into t (txt) values ('O''Brien');)");
    // Six: create table, create generator, create trigger, commit and two inserts; the SET TERM
    // lines are not counted.
    EXPECT_EQ(script.StatementsRun(), 6);
    // The whole text goes as one statement, so the semicolons inside EXECUTE BLOCK reach the
    // engine unsplit.
    script.ExecuteAsOne("EXECUTE BLOCK AS BEGIN\ninsert into t (txt) values ('três; quatro');\n"
                        "insert into t (txt) values ('cinco');\nEND");
    tr.Commit();
    EXPECT_EQ(Count("select count(*) from t where txt in ('um;dois', 'O''Brien', 'três; quatro', 'cinco')"), 4);
    // The trigger filled every null id from g, giving 1 to 4 across the four inserts.
    EXPECT_EQ(Count("select max(id) from t"), 4);
}

TEST_F(DbScriptTest, ErrorNamesTheStatementAndCarriesFirebirdsText) {
    TDbScript script(*conn_);
    try {
        script.Execute("create table a (id integer);\ncommit;\n\ninsert into nao_existe values (1);\nselect 1 from a;");
        FAIL();
    } catch (const EDbScriptError& e) {
        EXPECT_EQ(e.Statement, 3);
        EXPECT_EQ(e.Line, 4);
        std::string what = e.what();
        EXPECT_NE(what.find("Erro no comando 3 do script (linha 4)"), std::string::npos) << what;
        // The engine's own message text is carried in what(), with the unquoted name in upper
        // case.
        EXPECT_NE(what.find("NAO_EXISTE"), std::string::npos) << what;
        EXPECT_EQ(e.SqlCode, -204);
    }
    // A failure in the single-statement path is raised as the same EDbScriptError.
    EXPECT_THROW(script.ExecuteAsOne("EXECUTE BLOCK AS BEGIN insert into nao_existe values (1); END"),
                 EDbScriptError);
}

} // namespace
