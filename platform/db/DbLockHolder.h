#pragma once
// Who holds what a statement met locked. A row another transaction changed
// and has not committed yet makes the statement wait (its transaction's lock
// time-out) and then fail; Firebird names that transaction in the error
// (EDatabaseError::ConcurrentTransaction()), and its monitoring tables say from
// which address the connection running it came: the terminal whose save is
// in progress, or the one that went away in the middle of it and whose
// connection the server has not dropped yet.
#include <cstdint>
#include <optional>
#include <string>

class EDatabaseError;
class TDbConnection;

namespace dblock {

struct THolder {
    // The server runs the transaction still (false: it ended meanwhile, or
    // the server could not be asked).
    bool Running = false;
    // The address of its connection ("10.0.0.5", without the port); empty
    // for a connection without one (on the server's own machine, embedded).
    std::string Address;
};

// The holder of transaction `transaction` now, read on `connection`.
THolder HolderOf(TDbConnection& connection, std::int64_t transaction);

// The holder of the oldest transaction, of another connection, that has set
// its context variable `name` (RDB$SET_CONTEXT('USER_TRANSACTION', ...)):
// what a wait that Firebird does not name (on a foreign key, whose refusal
// carries no transaction number) waited for, when the transactions that
// make it wait say so that way.
THolder HolderOfMark(TDbConnection& connection, const std::string& name);

// A value repeated in a unique key (`refusal`, a primary key, unique
// constraint or unique index violation) that no committed row holds: only
// another transaction's uncommitted row has it, a save still in progress
// (Firebird reports that as a plain duplicate, after waiting for it in vain,
// without the transaction's number). Its holder: the connection whose
// running transaction has written to the key's table (Running false when
// several have). nullopt when a committed row holds the value (a real
// repetition), or when the server cannot tell.
std::optional<THolder> HolderOfDuplicate(TDbConnection& connection, const EDatabaseError& refusal);

} // namespace dblock
