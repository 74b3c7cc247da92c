/*
 * Runs a parameterised statement through a TDbStatement. SetSQL turns the text into its "?" form
 * and rebuilds the parameters, Prepare prepares once in the query's transaction, and Run collects
 * one value per marker and executes. ExecSQL and DoOpen both run inside the transaction's
 * RetryingLoss. MasterChanged copies master field values into parameters of the same names and
 * reopens. The query is a client of its connection from construction to destruction.
 */
#include "platform/db/DbQuery.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/SqlParamParser.h"

TDbQuery::TDbQuery(TDbConnection& connection, TDbTransaction* transaction)
    : connection_(connection), transaction_(transaction), statement_(connection) {
    connection_.AddClient(this);
}

TDbQuery::~TDbQuery() { connection_.RemoveClient(this); }

TDbTransaction& TDbQuery::Transaction() {
    // With no transaction given, the connection's default one is looked up on every call.
    return transaction_ ? *transaction_ : connection_.DefaultTransaction();
}

void TDbQuery::SetSQL(const std::string& sql) {
    Close();
    // Closing and unpreparing before the text changes keeps the old prepared statement from
    // running with the new parameters.
    Unprepare();
    sql_ = sql;
    TSqlParamParser parsed(sql);
    preparedSql_ = parsed.Sql();
    params_.Rebuild(parsed.Markers());
}

void TDbQuery::Prepare() {
    // Once prepared, each Run only executes again with the current values.
    if (Prepared()) return;
    if (sql_.empty()) throw EDatabaseError("O comando SQL está vazio");
    statement_.Prepare(Transaction(), preparedSql_);
}

void TDbQuery::Unprepare() { statement_.Unprepare(); }

void TDbQuery::Run() {
    Prepare();
    params_.CollectValues(values_);
    statement_.Execute(Transaction(), values_, &params_.Markers());
}

void TDbQuery::ExecSQL() {
    Transaction().RetryingLoss([this] {
        Run();
        rowsAffected_ = statement_.RowsAffected();
        // The cursor is closed inside the retried block, so an attempt that fails leaves no open
        // cursor behind.
        statement_.CloseCursor();
    });
}

// The rows are fetched inside the retry too: the client library may tell of
// a broken connection only at the first fetch.
void TDbQuery::DoOpen(TDbFieldDefs& defs, std::vector<TDbValue>& cells) {
    Transaction().RetryingLoss([&] {
        defs.Clear();
        // Cleared at the start of each attempt, so a retried run does not append rows after those
        // of a failed attempt.
        cells.clear();
        Run();
        for (const TDbFieldDef& d : statement_.Fields()) defs.Add(d);
        // A statement with no columns is refused here, which also keeps the division below from
        // dividing by zero.
        if (defs.Count() == 0) throw EDatabaseError("O comando não retorna registros");
        while (statement_.Fetch(cells)) {
        }
    });
    // For an open, the count is the number of rows read: 12 cells over 3 fields gives 4.
    rowsAffected_ = static_cast<long long>(cells.size() / defs.Count());
}

void TDbQuery::MasterChanged() {
    TDbRecordSet* master = MasterSource();
    Close();
    // With no open master, the detail stays closed.
    if (!master || !master->Active()) return;
    for (size_t i = 0; i < params_.Count(); ++i) {
        TDbField* f = master->FindField(params_[i].Name());
        // Parameters with no field of that name in the master keep their values; an empty master
        // sets the matching ones to null.
        if (f) params_[i].SetValue(master->IsEmpty() ? TDbValue() : f->Value());
    }
    Open();
}

void TDbQuery::ConnectionClosing() { Close(); }

// The rows read stay on screen; the statement prepares again on its next run.
void TDbQuery::ConnectionLost() {}
