#pragma once
// The identity of a unit of work that wrote: a random text recorded by the
// server, in the unit's own transaction, as a row of a small table
// (IDENTIDADE, GRAVADA_EM the server's time), just before the commit. A
// commit whose answer is lost with the connection is then settled by asking
// the server for the identity on a new connection: the row is there only
// when the unit was committed.
//
// The table has no key nor index: an insert then changes one data page, the
// least a commit can carry more, where a key on random identities would
// change a leaf of its own at nearly every commit. Only the rare question
// after a loss and the daily clearing read the whole table.
#include <string>

class TDbConnection;
class TDbTransaction;

namespace dbunit {

// Days a unit's row is kept: a unit in doubt for longer can no longer be
// told (TDbUnitsInDoubt says so).
constexpr int KeptDays = 30;

enum class TAnswer {
    Stored,     // the server holds the unit
    NotStored,  // it does not, and never will: the unit's transaction ended undone
    Unknown,    // out of reach, or the broken connection's transaction not ended there yet
};

// 32 hexadecimal digits drawn at random (a generator seeded from the
// system's random source).
std::string NewIdentity();

// Records `identity` in `table` within `transaction`.
void Record(TDbTransaction& transaction, const std::string& table, const std::string& identity);

// Asks the server, on `connection` (connected again when it broke), whether
// it holds the unit `identity`: a read of the table, in a transaction that
// waits a few seconds for a row another transaction wrote and has not ended
// (the broken connection's, which the server may not have ended yet; Unknown
// when it still lives), and then sees whether the row was committed (stored)
// or not (not stored: the unit's transaction, which wrote the row before its
// commit, is gone undone). `reason`, when Unknown because the server could
// not be reached, is set to why (left as it was when the library did not
// tell).
TAnswer Ask(TDbConnection& connection, const std::string& table, const std::string& identity, std::string& reason);

// Removes the rows older than KeptDays, in a transaction of its own that
// waits for no lock (another terminal clearing them at the same moment is
// left to do it); its failure is nobody's concern and is ignored.
void ClearOld(TDbConnection& connection, const std::string& table);

} // namespace dbunit
