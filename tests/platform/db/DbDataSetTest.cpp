// Buffered datasets on a real embedded database: navigation, locate, editing
// with events, generated writes, trigger-filled values, master-detail, refresh.
#include "platform/db/DbDataSet.h"
#include "platform/db/DbScript.h"
#include "platform/db/DbTransaction.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh database with three groups and three products. A before-insert trigger
// fills a missing codigo and a missing barras. conn_ drives the dataset under test, and other_
// only observes what conn_ has committed.
class DbDataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn_ = db_.Connect();
        TDbScript(*conn_).Execute(R"(
            create table grupos (codigo integer not null primary key, nome varchar(60));
            create table produtos (codigo integer not null primary key, grupo integer, nome varchar(60),
                                   venda numeric(18,2), barras varchar(13));
            create generator gen_prod;
            set term ^ ;
            create trigger produtos_bi for produtos before insert as
            begin
              if (new.codigo is null) then new.codigo = gen_id(gen_prod, 1) + 100;
              if (new.barras is null) then new.barras = lpad(new.codigo, 6, '0');
            end^
            set term ; ^
            commit;
            insert into grupos values (1, 'Bebidas');
            insert into grupos values (2, 'Pratos');
            insert into grupos values (3, 'Vazio');
            insert into produtos values (1, 1, 'Água', 3.50, '1');
            insert into produtos values (2, 1, 'Suco', 7.00, '2');
            insert into produtos values (3, 2, 'Feijoada', 45.90, '3');
            commit;)");
    }

    // The count runs on other_ in a transaction of its own, so it sees only work committed on
    // conn_. The where text is pasted into the SQL as given.
    int CountWhere(const std::string& where) {
        TDbTransaction tr(*other_);
        TDbQuery q(*other_, &tr);
        q.SetSQL("select count(*) from produtos where " + where);
        q.Open();
        return q.Fields(0).AsInteger();
    }

    TempDatabase db_;
    std::unique_ptr<TDbConnection> conn_;
    // Members initialise in declaration order, so db_ already exists when this connects, before
    // SetUp creates the tables.
    std::unique_ptr<TDbConnection> other_ = db_.Connect();
};

TEST_F(DbDataSetTest, NavigationAndLocate) {
    TDbDataSet ds(*conn_);
    int scrolls = 0;
    // Counts every change of current record, including the positioning done by Open, First, Next,
    // Prior, Last and Locate.
    ds.AfterScroll = [&](TDbRecordSet&) { ++scrolls; };
    ds.SetSQL("select * from produtos order by codigo");
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 1);
    std::vector<std::string> names;
    // The last Next sets Eof without leaving the third record, so RecNo is still 3 afterwards.
    for (ds.First(); !ds.Eof(); ds.Next()) names.push_back(ds.FieldByName("nome").AsString());
    EXPECT_EQ(names, (std::vector<std::string>{"Água", "Suco", "Feijoada"}));
    EXPECT_EQ(ds.RecNo(), 3);
    ds.Prior();
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Suco");
    ds.Last();
    // Last also reports Eof, not only a Next past the end.
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.Locate("nome", "Feijoada"));
    EXPECT_EQ(ds.FieldByName("codigo").AsInteger(), 3);
    EXPECT_FALSE(ds.Locate("nome", "feijoada"));  // case-sensitive
    // Several fields are separated by semicolons and matched in order. Currency 7 matches the
    // stored 7.00.
    EXPECT_TRUE(ds.Locate("grupo;venda", {1, Currency::FromString("7")}));
    EXPECT_EQ(ds.FieldByName("nome").AsString(), "Suco");
    EXPECT_GT(scrolls, 4);
}

TEST_F(DbDataSetTest, AppendEditDeleteWriteThroughTheTransactionWithEvents) {
    TDbTransaction tr(*conn_);
    TDbDataSet ds(*conn_, &tr);
    std::vector<std::string> log;
    // Builds a handler per event. The name is copied because the handler outlives this call, while
    // log is shared by reference.
    auto record = [&](const char* name) { return [&log, name](TDbRecordSet&) { log.push_back(name); }; };
    ds.BeforeInsert = record("BeforeInsert");
    // Defaults set here survive the post: grupo is still 2 at the check after Post.
    ds.OnNewRecord = [&](TDbRecordSet& r) {
        log.push_back("OnNewRecord");
        r.FieldByName("venda").SetCurrency(Currency(0));
        r.FieldByName("grupo").SetInteger(2);
    };
    ds.AfterInsert = record("AfterInsert");
    ds.BeforeEdit = record("BeforeEdit");
    ds.BeforePost = record("BeforePost");
    ds.AfterPost = record("AfterPost");
    ds.BeforeDelete = record("BeforeDelete");
    ds.AfterDelete = record("AfterDelete");
    ds.AfterCancel = record("AfterCancel");
    ds.SetSQL("select * from produtos order by codigo");
    ds.Open();

    ds.Append();
    EXPECT_EQ(ds.State(), TDataSetState::Insert);
    ds.FieldByName("nome").SetString("Caipirinha d'água");
    // The trigger fills the missing codigo and barras. A new generator's first gen_id is 1, plus
    // 100 gives 101, and lpad of 101 to six places gives 000101. The dataset reads both values
    // back after the insert.
    ds.Post();
    // Filled by the trigger and read back.
    EXPECT_EQ(ds.FieldByName("codigo").AsInteger(), 101);
    EXPECT_EQ(ds.FieldByName("barras").AsString(), "000101");
    EXPECT_EQ(ds.FieldByName("grupo").AsInteger(), 2);
    EXPECT_EQ(ds.RecordCount(), 4);

    ASSERT_TRUE(ds.Locate("codigo", 2));
    ds.Edit();
    // A string is converted to the field's currency type.
    ds.FieldByName("venda").SetString("8.25");
    ds.Post();
    EXPECT_EQ(ds.FieldByName("venda").AsCurrency(), Currency::FromString("8.25"));

    ASSERT_TRUE(ds.Locate("codigo", 1));
    ds.Delete();
    EXPECT_EQ(ds.RecordCount(), 3);

    // This edits whichever record became current after the delete.
    ds.Edit();
    ds.FieldByName("nome").SetString("descartado");
    ds.Cancel();
    EXPECT_NE(ds.FieldByName("nome").AsString(), "descartado");

    // Cancelling an edit fires only BeforeEdit and AfterCancel, with no post events.
    EXPECT_EQ(log, (std::vector<std::string>{"BeforeInsert", "OnNewRecord", "AfterInsert", "BeforePost", "AfterPost",
                                             "BeforeEdit", "BeforePost", "AfterPost", "BeforeDelete", "AfterDelete",
                                             "BeforeEdit", "AfterCancel"}));
    // Nothing is visible elsewhere before the commit.
    EXPECT_EQ(CountWhere("codigo = 101 or codigo = 1 or venda = 8.25"), 1);
    // Before this commit other_ still counted only the original row 1. The commit makes the
    // insert, the delete and the update visible together.
    tr.Commit();
    EXPECT_EQ(CountWhere("codigo = 101"), 1);
    EXPECT_EQ(CountWhere("codigo = 1"), 0);
    EXPECT_EQ(CountWhere("codigo = 2 and venda = 8.25 and nome = 'Suco'"), 1);
}

TEST_F(DbDataSetTest, UpdateWritesOnlyChangedFields) {
    TDbDataSet ds(*conn_);
    ds.SetSQL("select * from produtos where codigo = 3");
    ds.Open();
    ds.Edit();
    ds.FieldByName("venda").SetCurrency(Currency::FromString("50"));
    // Setting a field to its current value does not mark it changed.
    ds.FieldByName("nome").SetString("Feijoada");  // same value: not written
    // Another connection changes the name meanwhile; our update must not undo it.
    TDbTransaction tr(*other_);
    TDbQuery upd(*other_, &tr);
    upd.SetSQL("update produtos set nome = 'Feijoada completa' where codigo = 3");
    upd.ExecSQL();
    tr.Commit();
    // The update writes only venda, so the name committed by other_ survives. The row is then
    // re-read, which brings that name into the dataset.
    ds.Post();
    EXPECT_EQ(ds.FieldByName("nome").AsString(), "Feijoada completa");  // re-read
    // Without an explicit transaction, the dataset writes through the connection's default
    // transaction.
    conn_->DefaultTransaction().Commit();
    EXPECT_EQ(CountWhere("codigo = 3 and nome = 'Feijoada completa' and venda = 50"), 1);
}

TEST_F(DbDataSetTest, ExceptionInBeforePostWritesNothing) {
    TDbDataSet ds(*conn_);
    ds.BeforePost = [](TDbRecordSet& r) {
        // An exception here aborts Post before any write. The record stays in Insert state so it
        // can be corrected or cancelled.
        if (r.FieldByName("nome").AsString().empty()) throw Exception("Informe o nome");
    };
    ds.SetSQL("select * from produtos");
    ds.Open();
    ds.Append();
    ds.FieldByName("codigo").SetInteger(50);
    EXPECT_THROW(ds.Post(), Exception);
    EXPECT_EQ(ds.State(), TDataSetState::Insert);
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 3);
    conn_->DefaultTransaction().Commit();
    EXPECT_EQ(CountWhere("codigo = 50"), 0);
}

TEST_F(DbDataSetTest, FailedWriteKeepsTheEditAndReadOnlyQueriesRefuseEditing) {
    TDbDataSet ds(*conn_);
    ds.SetSQL("select * from produtos order by codigo");
    ds.Open();
    ds.Append();
    // The insert fails on the primary key. The dataset keeps the Insert state and the typed values
    // instead of discarding them.
    ds.FieldByName("codigo").SetInteger(1);  // duplicate key
    EXPECT_THROW(ds.Post(), EDatabaseError);
    EXPECT_EQ(ds.State(), TDataSetState::Insert);
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 3);

    TDbQuery q(*conn_);
    q.SetSQL("select * from produtos");
    q.Open();
    // Editing a plain query is refused outright.
    EXPECT_THROW(q.Edit(), EDatabaseError);

    TDbDataSet joined(*conn_);
    joined.SetSQL("select p.codigo, p.nome, g.nome as grupo_nome from produtos p join grupos g on g.codigo = p.grupo");
    joined.Open();
    joined.Edit();
    joined.FieldByName("nome").SetString("x");
    // With a join, Post cannot tell which table to write. Naming produtos as the update table lets
    // Post write the produtos columns. The joined column grupo_nome is re-read and kept.
    EXPECT_THROW(joined.Post(), EDatabaseError);  // no update table named
    joined.Cancel();
    joined.UpdateTableName = "produtos";
    joined.Edit();
    joined.FieldByName("nome").SetString("Água mineral");
    joined.Post();
    EXPECT_EQ(joined.FieldByName("grupo_nome").AsString(), "Bebidas");
}

TEST_F(DbDataSetTest, MasterDetailFollowsTheMasterRecord) {
    TDbDataSet grupos(*conn_);
    grupos.SetSQL("select codigo, nome from grupos order by codigo");
    TDbDataSet produtos(*conn_);
    produtos.SetSQL("select * from produtos where grupo = :codigo order by codigo");
    // The :codigo parameter is taken from the master's field of the same name. Opening the master
    // opens the detail, and every scroll of the master reloads it.
    produtos.SetMaster(&grupos);
    grupos.Open();
    EXPECT_TRUE(produtos.Active());
    EXPECT_EQ(produtos.RecordCount(), 2);
    grupos.Next();
    EXPECT_EQ(produtos.RecordCount(), 1);
    EXPECT_EQ(produtos.FieldByName("nome").AsString(), "Feijoada");
    grupos.Next();
    // Group 3 has no products, so the detail is open but empty.
    EXPECT_TRUE(produtos.IsEmpty());
    grupos.Close();
    // Closing the master closes the detail too.
    EXPECT_FALSE(produtos.Active());
}

// A master record being inserted has no details yet; once posted it shows
// those of its key, and a cancelled insert brings back the details of the
// record the master returns to.
TEST_F(DbDataSetTest, DetailFollowsAMasterRecordInsertedPostedOrCancelled) {
    TDbDataSet grupos(*conn_);
    grupos.SetSQL("select codigo, nome from grupos order by codigo");
    TDbDataSet produtos(*conn_);
    produtos.SetSQL("select * from produtos where grupo = :codigo order by codigo");
    produtos.SetMaster(&grupos);
    grupos.Open();
    ASSERT_EQ(produtos.RecordCount(), 2);

    TDbQuery ins(*conn_);
    ins.SetSQL("insert into produtos (codigo, grupo, nome) values (20, 9, 'Pastel')");
    // This runs on the same connection and transaction as the datasets, so the detail can see this
    // row once the master's key is 9.
    ins.ExecSQL();
    grupos.Append();
    // While the master is inserting, its codigo has no value, so the detail shows nothing.
    EXPECT_TRUE(produtos.IsEmpty()) << "a new group has no products of the previous one";
    grupos.FieldByName("codigo").SetInteger(9);
    grupos.FieldByName("nome").SetString("Salgados");
    // After the post the master's codigo is 9, so the detail reloads and finds Pastel.
    grupos.Post();
    ASSERT_EQ(produtos.RecordCount(), 1);
    EXPECT_EQ(produtos.FieldByName("nome").AsString(), "Pastel");

    grupos.Append();
    EXPECT_TRUE(produtos.IsEmpty());
    // Cancel returns the master to group 9, and the detail reloads that group's product.
    grupos.Cancel();
    EXPECT_EQ(grupos.FieldByName("codigo").AsInteger(), 9);
    EXPECT_EQ(produtos.RecordCount(), 1);
}

TEST_F(DbDataSetTest, RefreshKeepsThePositionByKey) {
    TDbDataSet ds(*conn_);
    ds.SetSQL("select * from produtos order by nome");
    ds.Open();
    ASSERT_TRUE(ds.Locate("codigo", 2));
    TDbTransaction tr(*other_);
    TDbQuery ins(*other_, &tr);
    ins.SetSQL("insert into produtos (codigo, nome) values (10, 'Cerveja')");  // sorts before "Suco"
    ins.ExecSQL();
    tr.Commit();
    // This ends conn_'s current transaction, so the refresh does not read in the one opened before
    // the insert.
    conn_->DefaultTransaction().Commit();
    // The new row sorts before Suco and shifts its position. Refresh finds the record again by
    // codigo instead of by position.
    ds.Refresh();
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.FieldByName("codigo").AsInteger(), 2);
}

} // namespace
