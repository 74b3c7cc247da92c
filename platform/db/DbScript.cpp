/*
 * Runs SQL text on a transaction one statement at a time. Run ends the transaction itself for a
 * bare COMMIT or ROLLBACK (with or without WORK). Any other text goes to a new TDbStatement that
 * is prepared, executed and closed inside RetryingLoss. ExecuteAsOne and Execute reset the
 * counter, then wrap database errors as EDbScriptError carrying the statement's number and line,
 * while a lost connection passes through unwrapped.
 */
#include "platform/db/DbScript.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbStatement.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/SqlScriptSplitter.h"

#include <regex>

TDbScript::TDbScript(TDbConnection& connection, TDbTransaction* transaction)
    : connection_(connection), transaction_(transaction) {}

TDbTransaction& TDbScript::Transaction() {
    // Resolved on every call, so the connection's default transaction is looked up each time
    // rather than held.
    return transaction_ ? *transaction_ : connection_.DefaultTransaction();
}

void TDbScript::Run(const std::string& sql) {
    // The patterns must match the whole text, ignoring case, so "Commit Work" ends the transaction
    // here but "commit retaining" goes to the engine.
    static const std::regex commit(R"(^\s*commit(\s+work)?\s*$)", std::regex::icase);
    static const std::regex rollback(R"(^\s*rollback(\s+work)?\s*$)", std::regex::icase);
    if (std::regex_match(sql, commit)) {
        Transaction().Commit();
    } else if (std::regex_match(sql, rollback)) {
        Transaction().Rollback();
    } else {
        // The lambda asks Transaction() again on each pass instead of capturing one reference.
        Transaction().RetryingLoss([&] {
            TDbStatement statement(connection_);
            statement.Prepare(Transaction(), sql);
            statement.Execute(Transaction(), {});
            statement.CloseCursor();
        });
    }
    // COMMIT and ROLLBACK are counted too; a statement that throws is not, so after a failure
    // StatementsRun() counts only those finished before it.
    ++statementsRun_;
}

void TDbScript::ExecuteAsOne(const std::string& sql) {
    statementsRun_ = 0;
    try {
        Run(sql);
    } catch (const EDbConnectionLost&) {
        throw;
    } catch (const EDatabaseError& e) {
        throw EDbScriptError(e.what(), e.SqlCode, e.GdsCode, 1, 1);
    }
}

void TDbScript::Execute(const std::string& script) {
    statementsRun_ = 0;
    for (const TSqlScriptStatement& s : TSqlScriptSplitter(script).Statements()) {
        try {
            Run(s.Text);
        } catch (const EDbConnectionLost&) {
            throw;
        } catch (const EDatabaseError& e) {
            throw EDbScriptError("Erro no comando " + std::to_string(s.Number) + " do script (linha " +
                                     std::to_string(s.Line) + "):\n" + e.what(),
                                 e.SqlCode, e.GdsCode, s.Number, s.Line);
        }
    }
}
