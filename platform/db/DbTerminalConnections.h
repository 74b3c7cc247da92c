#pragma once
// The connections a terminal leaves on the server. A link that goes silent
// (a cable cut, a switch rebooted, the terminal switched off) tells the
// server nothing: it keeps the connection, with its live transaction and the
// rows that transaction holds, until the system's TCP keepalive gives it up
// (about two minutes on a server terminal set up by scripts/start-firebird,
// two hours on a system left as it is). The layer ends them itself rather
// than wait.
//
// Whose a connection is. Each connection made on a connection whose
// Params.Terminal is set writes into its process name (isc_dpb_process_name,
// the server's MON$REMOTE_PROCESS) the program's path and a mark:
//   [pdv <terminal> <machine> <boot>.<machine id>.<pid space>.<process>.<start>]
// <terminal> is Params.Terminal, a random token the program keeps in its own
// folder; <machine> the machine's name; then the run: the system's boot (a
// random id the kernel draws at each boot: no other machine has it), the
// installation's id (/etc/machine-id: a container has its own), the
// namespace of processes the program runs in, its process number there and
// the instant the process started. A connection the server holds is this
// terminal's only when its mark carries the same token, machine name and
// machine id.
//
// Which of them are ended. One that this program lost (the link broke under
// it); one of a run of this boot, in this namespace of processes, that is
// over (no process of that number that started at that instant: a program
// switched off mid-save, or killed and started again with another address
// from the network); and one of an earlier boot that the server sees from
// the address this machine has now. Never ended: a program of this terminal
// still running on this machine (the back office beside the register: its
// run is alive); a run in another namespace of processes (a container, with
// its own process numbers, that this program cannot look into); another
// machine's (another boot, and another token or address, even with a folder
// copied from this one).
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

// Whether this program lost connections to `database` that it has not seen
// ended yet.
bool AnyLost(const std::string& database);

// Ends the connection `attachment` when it is one of those; whether it did.
bool EndIfOver(TDbConnection& connection, std::int64_t attachment);

} // namespace dbterminal
