#pragma once
// Whether the server stored a unit of work whose commit's answer was lost
// with the connection. The unit's identity is its transaction's number on
// the server, asked just before the commit, with the database's stamp
// (TDbConnection::DatabaseStamp); after the loss the layer connects again
// and asks the server what became of that transaction. The server records
// each transaction's end in the database itself, so the answer costs the
// commit no page of its own.
//
// A transaction the server rolls back after undoing its work is recorded as
// committed (nothing of it is left), so a writing transaction that may have
// to be asked keeps no undo log (TDbTransaction): undone or broken off, it
// is recorded as rolled back, and its rows are left for the server's garbage
// collection.
#include <string>

class TDbConnection;
class TDbTransaction;

namespace dbunit {

enum class TAnswer {
    Stored,      // the server holds the unit
    NotStored,   // it does not, and never will: the unit's transaction ended undone
    Unknown,     // out of reach, or the broken connection's transaction not ended there yet
    Unknowable,  // the identity is not one this layer can ask (another database now, or of an older program)
};

// The identity of the unit `transaction` holds now, asked of the server.
std::string IdentityOf(TDbTransaction& transaction);

// Asks the server, on `connection` (connected again when it broke), what
// became of the unit `identity`; a transaction still alive there (the broken
// connection's, not ended by the server yet) is waited for a few seconds.
// `reason`, when Unknown because the server could not be reached, is set to
// why (left as it was when the library did not tell).
TAnswer Ask(TDbConnection& connection, const std::string& identity, std::string& reason);

} // namespace dbunit
