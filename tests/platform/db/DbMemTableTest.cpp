// The in-memory table: definitions, editing with events and conversions,
// copying a query's structure and rows.
#include "platform/db/DbMemTable.h"
#include "platform/db/DbQuery.h"
#include "platform/db/EDatabaseError.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

namespace {

// Field names are looked up case-insensitively: columns defined in upper case are reached as
// "nome", "codigo" and "valor".
TEST(DbMemTableTest, EditsConvertValuesAndFireEvents) {
    TDbMemTable t;
    t.AddFieldDef("CODIGO", TFieldType::Integer);
    t.AddFieldDef("NOME", TFieldType::String, 30);
    t.AddFieldDef("VALOR", TFieldType::Numeric, 0, 2);
    int posts = 0;
    // Every new record starts with VALOR at zero, so the appended row below reads back Currency(0)
    // without ever setting it.
    t.OnNewRecord = [](TDbRecordSet& r) { r.FieldByName("VALOR").SetCurrency(Currency(0)); };
    t.AfterPost = [&](TDbRecordSet&) { ++posts; };
    t.Open();
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_TRUE(t.FieldByName("nome").IsNull());
    // Writing a field outside Append, Insert or Edit throws, even on an open table.
    EXPECT_THROW(t.FieldByName("nome").SetString("x"), EDatabaseError);  // not editing

    t.Append();
    // A string is converted to the Integer field's type: "7" reads back as 7.
    t.FieldByName("codigo").SetString("7");
    t.FieldByName("nome").SetString("Mesa");
    t.Post();
    t.Insert();  // before the current record
    t.FieldByName("codigo") = 3;
    // Rounded to the field's two decimals on assignment: "1.005" reads back as "1.01".
    t.FieldByName("valor") = "1.005";
    t.Post();
    EXPECT_EQ(t.RecordCount(), 2);
    // The inserted row went before the appended one, so it is record 1 and the appended row is
    // record 2.
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_EQ(t.FieldByName("valor").AsString(), "1.01");
    t.Next();
    EXPECT_EQ(t.FieldByName("codigo").AsInteger(), 7);
    EXPECT_EQ(t.FieldByName("valor").AsCurrency(), Currency(0));
    t.Edit();
    // A decimal comma is not accepted: only "." separates decimals.
    EXPECT_THROW(t.FieldByName("valor").SetString("2,5"), EConvertError);
    t.Cancel();
    t.Delete();
    EXPECT_EQ(t.RecordCount(), 1);
    // Only the two Posts count; the cancelled edit and the Delete fire no AfterPost.
    EXPECT_EQ(posts, 2);
    t.Close();
    // Closing drops the rows, so reopening gives an empty table with the same definitions.
    t.Open();
    EXPECT_TRUE(t.IsEmpty());
}

TEST(DbMemTableTest, CopiesStructureAndRowsOfAQuery) {
    TempDatabase db;
    auto c = db.Connect();
    TDbQuery q(*c);
    q.SetSQL("select 1 as codigo, cast('admin' as varchar(15)) as login, 'S' as master from rdb$database");
    q.Open();
    TDbMemTable login;
    login.CopyDataSet(q);
    // The copy keeps its own rows and field sizes after the query is closed.
    q.Close();
    EXPECT_EQ(login.RecordCount(), 1);
    EXPECT_EQ(login.FieldByName("LOGIN").AsString(), "admin");
    // The size comes from the query's varchar(15).
    EXPECT_EQ(login.FieldByName("login").Size(), 15);
    EXPECT_EQ(login.FieldByName("MASTER").AsString(), "S");
    login.Edit();
    login.FieldByName("MASTER").SetString("N");
    login.Post();
    EXPECT_EQ(login.FieldByName("MASTER").AsString(), "N");
}

} // namespace
