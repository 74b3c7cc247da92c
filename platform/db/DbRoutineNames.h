#pragma once
// The names through which a select may run stored code that writes: the
// database's procedures and functions whose code may change data, the
// views that read from one of them, and every package. A select that names
// one may write, though the engine types it as a select like any other;
// one that names only code that reads (a report's procedure, a function
// that looks a name up) does not.
//
// Code may write when its text (outside comments and literals) has a word
// that changes data or the transaction (INSERT, UPDATE, DELETE, MERGE,
// EXECUTE of a procedure, statement or block, a lock, RDB$SET_CONTEXT), or
// names code that may write; code whose text the catalogue does not keep
// (external functions, packages) may write. Read from the catalogue at the
// first question on each attachment, and again after the connection ran
// DDL; code another connection changes meanwhile is seen on the next
// attachment (the program's own comes with the schema, before it starts).
#include "platform/db/DbConnectionClient.h"

#include <set>
#include <string>
#include <vector>

class TDbConnection;
class TDbTransaction;

class TDbRoutineNames final : private TDbConnectionClient {
public:
    explicit TDbRoutineNames(TDbConnection& connection);
    ~TDbRoutineNames();
    TDbRoutineNames(const TDbRoutineNames&) = delete;
    TDbRoutineNames& operator=(const TDbRoutineNames&) = delete;

    // Whether one of `words` (TSqlScanner::Words: upper-cased words, quoted
    // identifiers with their quotes) names code that may write; read in
    // `transaction`.
    bool AnyWriter(TDbTransaction& transaction, const std::vector<std::string>& words);
    // The catalogue changes (DDL ran on the connection): read again at the
    // next question, and after every transaction of the attachment that
    // ends from now on (which of them committed the change is not known).
    void Forget() { loaded_ = false, changed_ = true; }

private:
    void ConnectionClosing() override { loaded_ = false, changed_ = false; }
    void TransactionEnded(const isc_tr_handle*) override;
    void Load(TDbTransaction& transaction);

    TDbConnection& connection_;
    std::set<std::string> writers_;
    bool loaded_ = false;
    bool changed_ = false;  // DDL ran on the attachment
    bool loading_ = false;  // the catalogue's own query names no stored code
};
