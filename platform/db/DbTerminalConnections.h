#pragma once
// The connections a terminal leaves on the server. A link that goes silent
// (a cable cut, a switch rebooted, the terminal switched off) tells the
// server nothing: it keeps the connection, with its live transaction and the
// rows that transaction holds, until the system's TCP keepalive gives it up,
// about two hours later. The layer ends them itself rather than wait.
//
// Whose a connection is. Each connection made on a connection whose
// Params.Terminal is set writes into its process name (isc_dpb_process_name,
// the server's MON$REMOTE_PROCESS) the program's path and a mark:
//   [pdv <terminal> <machine> <boot>.<process>.<start>]
// <terminal> is Params.Terminal, a random token the program keeps in its own
// folder; <machine> the machine's name; then the run: the system's boot, the
// process number and the instant the process started. A connection the
// server holds is this terminal's only when its mark carries the same token
// and machine name and the server sees it from the same address as the
// connection asking. Another terminal has another token and another address,
// so it is never taken for this one, even with a folder copied from it.
//
// Which of them are ended. One that this program lost (the link broke under
// it), and one whose run is over (another boot, or no process of that number
// that started at that instant): a program switched off mid-save. A program
// running on this machine (the back office beside the register) is never
// ended: its run is alive.
#include <cstdint>
#include <string>

class TDbConnection;

namespace dbterminal {

// What a connection of `terminal` writes as its process name.
std::string ProcessName(const std::string& terminal);

// The connection `attachment` of `database` broke under this program: it is
// ended at the next connection made there, if the server still holds it.
void NoteLost(const std::string& database, std::int64_t attachment);

// Ends the connections the server holds for this terminal that are over (see
// above), on `connection`, just made. How many it ended.
int EndEarlier(TDbConnection& connection);

// Ends the connection `attachment` when it is one of those; whether it did.
bool EndIfOver(TDbConnection& connection, std::int64_t attachment);

} // namespace dbterminal
