#pragma once
// An SQL statement with named ":params" on a connection and transaction
// (the connection's default one unless given). Open runs a select and holds
// all its rows (read-only here; TDbDataSet edits); ExecSQL runs any other
// statement. The statement is prepared once and re-executed with new values
// until the SQL text changes.
//
// A query keeps the rows it read when the connection breaks; a run on a
// broken connection that had written nothing in its unit of work connects
// again and runs once more.
//
// Master-detail: with SetMaster, the query's parameters named like fields of
// the master are set from the master's current record, and the query
// reopens each time the master moves; it closes when the master closes.
#include "platform/db/DbConnectionClient.h"
#include "platform/db/DbParam.h"
#include "platform/db/DbRecordSet.h"
#include "platform/db/DbStatement.h"

#include <string>
#include <vector>

class TDbConnection;
class TDbTransaction;

class TDbQuery : public TDbRecordSet, private TDbConnectionClient {
public:
    explicit TDbQuery(TDbConnection& connection, TDbTransaction* transaction = nullptr);
    ~TDbQuery() override;

    void SetSQL(const std::string& sql);  // closes and unprepares; parameter values of kept names stay
    const std::string& SQL() const { return sql_; }

    TDbParam& ParamByName(const std::string& name) { return params_.ByName(name); }
    TDbParams& Params() { return params_; }

    void Prepare();
    void Unprepare();
    bool Prepared() const { return statement_.Prepared(); }

    void ExecSQL();
    long long RowsAffected() const { return rowsAffected_; }

    void SetMaster(TDbRecordSet* master) { SetMasterSource(master); }

    TDbConnection& Connection() { return connection_; }
    TDbTransaction& Transaction();

protected:
    void DoOpen(TDbFieldDefs& defs, std::vector<TDbValue>& cells) override;
    bool CanModify() const override { return false; }
    void MasterChanged() override;
    // Executes the statement with the current parameter values.
    void Run();

private:
    void ConnectionClosing() override;
    void ConnectionLost() override;

    TDbConnection& connection_;
    TDbTransaction* transaction_;
    std::string sql_;
    TDbParams params_;
    std::string preparedSql_;  // "?" form of sql_
    TDbStatement statement_;
    std::vector<TDbValue> values_;
    long long rowsAffected_ = 0;
};
