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
    Unknown,     // out of reach, or the unit's transaction not ended there yet
    Unknowable,  // the identity is not one this layer can ask (another database now, or another history
                 // of it put back from a copy, or of an older program)
};

// The identity of the unit `transaction` holds now, asked of the server.
std::string IdentityOf(TDbTransaction& transaction);

// Asks the server, on `connection` (connected again when it broke), what
// became of the unit `identity`. A transaction still alive there on the
// connection the unit was made on (a link gone silent: the server still
// holds it) has that connection ended when it is this terminal's
// (DbTerminalConnections), and its end is waited for a few seconds; one on
// a connection it cannot end is waited for as long only when `patient`.
// A number the database has not given yet (a database put back from a copy
// of it) is Unknowable. `reason`, when Unknown because the server could not
// be reached, is set to why (left as it was when the library did not tell);
// the server answered when the connection is connected after an Unknown.
TAnswer Ask(TDbConnection& connection, const std::string& identity, std::string& reason, bool patient = true);

} // namespace dbunit
