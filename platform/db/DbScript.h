#pragma once
// Runs SQL scripts on a connection and transaction (the connection's default
// one unless given), statement after statement, without committing:
// - ExecuteAsOne: the whole text as one statement ("EXECUTE BLOCK AS BEGIN
//   ... END" scripts);
// - Execute: statements split at ";" (or the terminator "SET TERM" sets),
//   outside literals, quoted identifiers and comments. A "COMMIT" or
//   "ROLLBACK" statement ends the transaction's unit of work (the
//   definitions of a schema must be committed before rows can use them).
// A failure raises EDbScriptError with the statement's number and line and
// Firebird's message; statements before it stay done in the transaction. A
// broken connection raises EDbConnectionLost as it is.
#include "platform/db/EDatabaseError.h"

#include <string>

class TDbConnection;
class TDbTransaction;

class EDbScriptError : public EDatabaseError {
public:
    EDbScriptError(const std::string& msg, long sqlCode, long gdsCode, int statement, int line)
        : EDatabaseError(msg, sqlCode, gdsCode), Statement(statement), Line(line) {}
    int Statement;
    int Line;
};

class TDbScript {
public:
    explicit TDbScript(TDbConnection& connection, TDbTransaction* transaction = nullptr);

    void ExecuteAsOne(const std::string& sql);
    void Execute(const std::string& script);
    int StatementsRun() const { return statementsRun_; }

private:
    TDbTransaction& Transaction();
    void Run(const std::string& sql);

    TDbConnection& connection_;
    TDbTransaction* transaction_;
    int statementsRun_ = 0;
};
