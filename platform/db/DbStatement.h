#pragma once
// A prepared Firebird statement with "?" markers: described once, executed
// any number of times with new values, its rows fetched into values.
// EXECUTE PROCEDURE and "... RETURNING" give their one row through Fetch too.
// Every execution of a statement that may write is noted on its transaction
// as a write when it runs, before any of its rows is fetched (a select that
// runs code writes as its rows are fetched): all but a plain select. The
// engine types as a select some that do write, and these count as writes
// too: an EXECUTE BLOCK that suspends, a select naming stored code that may
// write or a view over such code (TDbRoutineNames), and a select WITH LOCK
// (the rows it locks are held until the transaction ends). Where it cannot
// be told, a statement counts as a write: that only costs a retry on a new
// connection, or keeps the transaction open until its commit.
#include "platform/db/DbConnectionClient.h"
#include "platform/db/DbFieldDefs.h"
#include "platform/db/FbSqlDa.h"

#include <ibase.h>

#include <string>
#include <vector>

class TDbConnection;
class TDbTransaction;

class TDbStatement final : private TDbConnectionClient {
public:
    explicit TDbStatement(TDbConnection& connection);
    ~TDbStatement();
    TDbStatement(const TDbStatement&) = delete;
    TDbStatement& operator=(const TDbStatement&) = delete;

    void Prepare(TDbTransaction& transaction, const std::string& sql);
    void Unprepare();
    bool Prepared() const { return handle_ != 0; }
    const std::string& Sql() const { return sql_; }

    const TDbFieldDefs& Params() const { return params_; }
    const TDbFieldDefs& Fields() const { return fields_; }
    bool IsSelect() const;

    // Runs the statement with one value per marker (converted to each
    // parameter's type; `names`, when given, name them in error messages).
    // A select leaves its cursor open for Fetch.
    void Execute(TDbTransaction& transaction, const std::vector<TDbValue>& values,
                 const std::vector<std::string>* names = nullptr);
    // Appends the next row's values to `cells`; false (and the cursor closed) at the end.
    bool Fetch(std::vector<TDbValue>& cells);
    void CloseCursor();
    // Rows inserted, updated or deleted by the last execution.
    long long RowsAffected();

    TDbConnection& Connection() { return connection_; }

private:
    void ConnectionClosing() override;
    void TransactionEnded(const isc_tr_handle* transaction) override;
    void Describe(bool input);
    int InfoStatementType();
    bool MayWrite(TDbTransaction& transaction);
    [[noreturn]] void RaiseExecuteError(const ISC_STATUS* status);
    void ReadRow(std::vector<TDbValue>& cells, const TFbSqlDa::TBlobContext& blobs);
    void Bind(TDbTransaction& transaction, const std::vector<TDbValue>& values,
              const std::vector<std::string>* names);

    TDbConnection& connection_;
    isc_stmt_handle handle_ = 0;
    std::string sql_;
    int type_ = 0;
    TFbSqlDa in_;
    TFbSqlDa out_;
    TDbFieldDefs params_;
    TDbFieldDefs fields_;
    std::vector<TDbValue> bound_;  // converted values, alive during the execution
    isc_tr_handle* cursorTr_ = nullptr;  // of the last execution
    bool cursorOpen_ = false;  // until fetched to the end, closed, or its transaction ended
    bool singletonPending_ = false;
    bool mayWrite_ = false;  // see the opening comment
};
