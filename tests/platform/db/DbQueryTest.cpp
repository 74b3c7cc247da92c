// Queries against a real embedded database: parameter binding of every type,
// field reading, error texts.
#include "platform/db/DbQuery.h"
#include "platform/db/DbScript.h"
#include "platform/db/DbStatement.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/SqlParamParser.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

namespace {

class DbQueryTest : public ::testing::Test {
protected:
    // The database and its table are made once for the whole suite and shared by every test in it.
    static void SetUpTestSuite() {
        db_ = std::make_unique<TempDatabase>();
        auto c = db_->Connect();
        // The script ends in its own commit, so the table exists for the connections each test
        // opens later.
        TDbScript(*c).Execute(R"(
            create table tipos (
                id integer not null primary key,
                pequeno smallint, inteiro integer, grande bigint,
                valor numeric(15,2), quatro numeric(18,4), real_ double precision,
                texto varchar(60), fixo char(10), dia date, hora time, momento timestamp,
                memo blob sub_type 1, bin blob sub_type 0);
            commit;)");
    }
    static void TearDownTestSuite() { db_.reset(); }

    // Each test gets a new connection of its own to the shared database.
    void SetUp() override { conn_ = db_->Connect(); }

    // Inserts one row with `column` bound to `value` and reads it back.
    TDbValue RoundTrip(const std::string& column, const TDbValue& value) {
        TDbQuery ins(*conn_);
        ins.SetSQL("insert into tipos (id, " + column + ") values (:id, :v)");
        // nextId_ starts at 0 in each fixture, so ids count 1, 2, 3… within a test and every
        // insert gets a new key.
        ins.ParamByName("id").SetInteger(++nextId_);
        ins.ParamByName("v").SetValue(value);
        ins.ExecSQL();
        EXPECT_EQ(ins.RowsAffected(), 1);
        TDbQuery sel(*conn_);
        sel.SetSQL("select " + column + " from tipos where id = :id");
        sel.ParamByName("id").SetInteger(nextId_);
        sel.Open();
        // The select names only `column`, so field 0 is the value written.
        return sel.Fields(0).Value();
    }

    static std::unique_ptr<TempDatabase> db_;
    std::unique_ptr<TDbConnection> conn_;
    int nextId_ = 0;
};
std::unique_ptr<TempDatabase> DbQueryTest::db_;

TEST_F(DbQueryTest, EveryTypeRoundTrips) {
    // The extremes of each integer type: smallint's lowest, integer's highest, and a bigint far
    // beyond 32 bits.
    EXPECT_EQ(RoundTrip("pequeno", -32768).AsInteger(), -32768);
    EXPECT_EQ(RoundTrip("inteiro", 2147483647).AsInteger(), 2147483647);
    EXPECT_EQ(RoundTrip("grande", std::int64_t{-9000000000000000000}).AsInt64(), -9000000000000000000);
    // Thirteen integer digits and two decimals fill NUMERIC(15,2) exactly.
    EXPECT_EQ(RoundTrip("valor", Currency::FromString("-1234567890123.45")).AsCurrency(),
              Currency::FromString("-1234567890123.45"));
    // A negative amount below one keeps both its sign and its leading zero.
    EXPECT_EQ(RoundTrip("valor", Currency::FromString("-0.05")).AsString(), "-0.05");
    // Fourteen integer digits and four decimals fill NUMERIC(18,4).
    EXPECT_EQ(RoundTrip("quatro", Currency::FromString("-12345678901234.5678")).AsCurrency(),
              Currency::FromString("-12345678901234.5678"));
    // An integer written to a scale-2 column reads back with two decimals: 7 gives "7.00".
    EXPECT_EQ(RoundTrip("valor", 7).AsString(), "7.00");
    EXPECT_EQ(RoundTrip("valor", "12.5").AsCurrency(), Currency::FromString("12.50"));
    EXPECT_EQ(RoundTrip("real_", 0.1).AsDouble(), 0.1);
    EXPECT_EQ(RoundTrip("texto", "Ação çé ÃÕ ü €").AsString(), "Ação çé ÃÕ ü €");
    EXPECT_EQ(RoundTrip("texto", "O'Brien's 'x'").AsString(), "O'Brien's 'x'");
    // CHAR(10) pads "ab" with spaces on the server, yet it reads back without them.
    EXPECT_EQ(RoundTrip("fixo", "ab").AsString(), "ab");
    TDateTime stamp = EncodeDateTime(2024, 2, 29, 23, 59, 58, 987);
    TDbValue ts = RoundTrip("momento", stamp);
    EXPECT_EQ(ts.AsString(), "2024-02-29 23:59:58.987");
    EXPECT_EQ(ts.AsDateTime(), stamp);
    EXPECT_EQ(RoundTrip("dia", TDbValue::DateValue(stamp)).AsString(), "2024-02-29");
    EXPECT_EQ(RoundTrip("hora", TDbValue::TimeValue(stamp)).AsString(), "23:59:58.987");
    // 1899-12-30 is TDateTime zero.
    EXPECT_EQ(RoundTrip("dia", "1899-12-30").AsDateTime(), TDateTime(0));
    std::string memo(100000, 'x');
    memo += "ção";
    EXPECT_EQ(RoundTrip("memo", TDbValue::BlobValue(memo, true)).AsString(), memo);
    // Stored in WIN1252: one byte per character, not the UTF-8 bytes.
    TDbQuery stored(*conn_);
    stored.SetSQL("select octet_length(memo), octet_length(texto) from tipos where id = :id");
    stored.ParamByName("id").SetInteger(nextId_);
    stored.Open();
    // 100000 'x' plus the three characters of "ção" give 100003 bytes at one byte each; in UTF-8
    // they would be 100005.
    EXPECT_EQ(stored.Fields(0).AsInteger(), 100003);
    RoundTrip("texto", "ção");
    // RoundTrip advanced nextId_, so the query is closed and rebound to read the new row.
    stored.Close();
    stored.ParamByName("id").SetInteger(nextId_);
    stored.Open();
    EXPECT_EQ(stored.Fields(1).AsInteger(), 3);
    std::string bytes;
    // Every byte value from 0 to 255, zero included, repeated over 70000 bytes, more than 65535.
    for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i % 256);
    EXPECT_EQ(RoundTrip("bin", TDbValue::BlobValue(bytes, false)).AsBlob(), bytes);
}

TEST_F(DbQueryTest, NullsRoundTripInEveryColumn) {
    for (const char* column : {"pequeno", "inteiro", "grande", "valor", "quatro", "real_", "texto", "fixo", "dia",
                               "hora", "momento", "memo", "bin"}) {
        TDbValue v = RoundTrip(column, TDbValue());
        EXPECT_TRUE(v.IsNull()) << column;
        // A null reads as "" through AsString and 0 through AsInteger in every column type.
        EXPECT_EQ(v.AsString(), "") << column;
        EXPECT_EQ(v.AsInteger(), 0) << column;
    }
}

TEST_F(DbQueryTest, FieldMetadataAndCaseInsensitiveNames) {
    RoundTrip("valor", Currency(3));
    TDbQuery q(*conn_);
    q.SetSQL("select valor, quatro, texto, fixo, id as Codigo from tipos where id = :id");
    // The parameter was written ":id" and is found as "ID".
    q.ParamByName("ID").SetInteger(nextId_);
    q.Open();
    EXPECT_EQ(q.FieldByName("VALOR").DataType(), TFieldType::Numeric);
    EXPECT_EQ(q.FieldByName("valor").Scale(), 2);
    EXPECT_EQ(q.FieldByName("Quatro").Scale(), 4);
    EXPECT_EQ(q.FieldByName("texto").DataType(), TFieldType::String);
    EXPECT_EQ(q.FieldByName("texto").Size(), 60);
    EXPECT_EQ(q.FieldByName("fixo").DataType(), TFieldType::FixedChar);
    // The unquoted alias Codigo comes back upper case, as CODIGO.
    EXPECT_EQ(q.FieldByName("codigo").FieldName(), "CODIGO");
    EXPECT_EQ(q.FieldByName("codigo").AsInteger(), nextId_);
    EXPECT_THROW(q.FieldByName("nada"), EDatabaseError);
}

TEST_F(DbQueryTest, CoercionErrorsNameTheParameter) {
    TDbQuery q(*conn_);
    q.SetSQL("insert into tipos (id, valor) values (:id, :valor)");
    q.ParamByName("id").SetInteger(900);
    // Nothing is refused at SetString; the conversion to the column's NUMERIC fails at ExecSQL,
    // and its message names both the parameter and the text.
    q.ParamByName("valor").SetString("12,5");
    try {
        q.ExecSQL();
        FAIL() << "a text with a decimal comma was taken as a number";
    } catch (const EConvertError& e) {
        EXPECT_NE(std::string(e.what()).find("valor"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("12,5"), std::string::npos) << e.what();
    }
    // Seventeen digits exceed the 13 integer digits NUMERIC(15,2) holds; only the base Exception
    // is expected here.
    q.ParamByName("valor").SetString("99999999999999999");  // beyond NUMERIC(15,2)
    EXPECT_THROW(q.ExecSQL(), Exception);
    TDbQuery i(*conn_);
    i.SetSQL("insert into tipos (id, pequeno) values (901, :p)");
    // 40000 is beyond smallint's highest value, 32767, and is refused as a conversion error.
    i.ParamByName("p").SetInteger(40000);
    EXPECT_THROW(i.ExecSQL(), EConvertError);
}

TEST_F(DbQueryTest, CharacterOutsideWin1252IsRefusedClearly) {
    TDbQuery q(*conn_);
    q.SetSQL("insert into tipos (id, texto) values (950, :t)");
    q.ParamByName("t").SetString("Café ☕");
    try {
        q.ExecSQL();
        FAIL() << "stored a character WIN1252 lacks";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "O texto contém um caractere que o banco de dados não aceita: \"☕\"");
        // The error also carries a nonzero GdsCode.
        EXPECT_NE(e.GdsCode, 0);
    }
    TDbQuery count(*conn_);
    count.SetSQL("select count(*) from tipos where id = 950");
    count.Open();
    // The refused insert left no row with id 950.
    EXPECT_EQ(count.Fields(0).AsInteger(), 0);
}

TEST_F(DbQueryTest, RepeatedParameterAndColonInsideLiteralOrComment) {
    // Markers inside single quotes, double quotes, block comments and line comments stay as
    // written; the rest become "?".
    TSqlParamParser p("select ':x', \":y\" /* :z */ from t -- :w\n where a = :a or b = :A and c = :c_1");
    EXPECT_EQ(p.Sql(), "select ':x', \":y\" /* :z */ from t -- :w\n where a = ? or b = ? and c = ?");
    // Markers keep their case and are listed once per occurrence, so :a and :A are two entries.
    EXPECT_EQ(p.Markers(), (std::vector<std::string>{"a", "A", "c_1"}));

    TDbQuery q(*conn_);
    q.SetSQL("select ':x' as lit, cast(:n as integer) + cast(:n as integer) as dobro from rdb$database");
    // :n appears twice in the text but makes a single parameter, bound to both places: 21 + 21
    // gives 42.
    EXPECT_EQ(q.Params().Count(), 1u);
    q.ParamByName("n").SetInteger(21);
    q.Open();
    EXPECT_EQ(q.FieldByName("lit").AsString(), ":x");
    EXPECT_EQ(q.FieldByName("dobro").AsInteger(), 42);
}

TEST_F(DbQueryTest, PreparedOnceAndReExecutedWithNewValues) {
    TDbQuery q(*conn_);
    q.SetSQL("select cast(:v as varchar(20)) as v from rdb$database");
    for (const char* value : {"um", "dois", "três"}) {
        q.ParamByName("v").SetString(value);
        q.Open();
        // The statement stays prepared across Close, so each Open only binds the new value and
        // runs it again.
        EXPECT_TRUE(q.Prepared());
        EXPECT_EQ(q.FieldByName("v").AsString(), value);
        q.Close();
    }
}

// The statements a connection keeps: one per text, the same one handed
// back (still prepared, across transactions), and no more than the cap held
// on the server however many texts are asked.
TEST_F(DbQueryTest, KeptStatementsArePreparedOncePerTextAndCapped) {
    TDbTransaction t(*conn_);
    // Runs `s` with one positional value, fetches every row, and returns the last row's only
    // column, or -1 when `linha` ends empty.
    auto valor = [&](TDbStatement& s, int n) {
        s.Execute(t, {TDbValue(n)});
        std::vector<TDbValue> linha;
        while (s.Fetch(linha)) {
        }
        return linha.empty() ? -1 : static_cast<int>(linha.back().AsInt64());
    };
    // Each i makes a different text whose result is the given value plus i.
    auto texto = [](int i) { return "select cast(? as integer) + " + std::to_string(i) + " from rdb$database"; };
    auto preparadas = [&] {
        t.Commit();  // the monitoring tables are read as of the transaction's start
        TDbQuery q(*conn_, &t);
        q.SetSQL("select count(*) from mon$statements where mon$attachment_id = current_connection");
        q.Open();
        return q.Fields(0).AsInteger();
    };

    TDbStatement& primeira = conn_->KeptStatement(t, texto(0));
    EXPECT_EQ(valor(primeira, 5), 5);
    t.Commit();
    // After a commit the same text gives back the very same statement object, still prepared.
    EXPECT_EQ(&conn_->KeptStatement(t, texto(0)), &primeira);
    EXPECT_TRUE(primeira.Prepared());
    EXPECT_EQ(valor(primeira, 7), 7);
    EXPECT_NE(&conn_->KeptStatement(t, texto(1)), &primeira);

    const int antes = preparadas();
    // Three times the cap of distinct texts; each still computes 1 + i.
    for (int i = 0; i < 3 * static_cast<int>(TDbConnection::KeptStatementsMax); ++i)
        EXPECT_EQ(valor(conn_->KeptStatement(t, texto(i)), 1), i + 1);
    // The loop asks for texto(0) and texto(1) again, and these two were already counted in
    // `antes`, so they are subtracted before adding the cap.
    EXPECT_LE(preparadas(), antes - 2 + static_cast<int>(TDbConnection::KeptStatementsMax));
}

TEST_F(DbQueryTest, FirebirdErrorsCarryItsTextAndCodes) {
    TDbQuery q(*conn_);
    q.SetSQL("select * from tabela_que_nao_existe");
    try {
        q.Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("TABELA_QUE_NAO_EXISTE"), std::string::npos) << e.what();
        // -204 and isc_dsql_error are the codes the server reports for an unknown table.
        EXPECT_EQ(e.SqlCode, -204);
        EXPECT_EQ(e.GdsCode, isc_dsql_error);
    }
    TDbQuery dup(*conn_);
    dup.SetSQL("insert into tipos (id) values (1)");
    dup.ExecSQL();
    try {
        // The first insert of id 1 succeeded; repeating it breaks the primary key, SQL code -803.
        dup.ExecSQL();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("PRIMARY or UNIQUE KEY"), std::string::npos) << e.what();
        EXPECT_EQ(e.SqlCode, -803);
    }
}

TEST_F(DbQueryTest, WrongLibraryPathIsReported) {
    TDbConnection c;
    c.Params = db_->Params();
    c.Params.VendorLib = "/nao/existe/libfbclient.so";
    // A client library path that does not exist fails Connect with EDatabaseError.
    EXPECT_THROW(c.Connect(), EDatabaseError);
}

} // namespace
