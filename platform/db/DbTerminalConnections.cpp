#include "platform/db/DbTerminalConnections.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace dbterminal {

namespace {

// A process name fits the server's column.
constexpr size_t ProcessNameMax = 255;

std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string Boot() {
    std::string boot = FirstLine("/proc/sys/kernel/random/boot_id");
    boot.erase(std::remove(boot.begin(), boot.end(), '-'), boot.end());
    return boot;
}

// The instant a process started, in the system's ticks since the boot; ""
// when no process has that number.
std::string StartOf(const std::string& process) {
    const std::string stat = FirstLine("/proc/" + process + "/stat");
    const size_t end = stat.rfind(')');  // the command's name may hold spaces
    if (end == std::string::npos) return {};
    std::istringstream fields(stat.substr(end + 1));
    std::string field;
    // State is the 3rd field of the line; the start time its 22nd.
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) return field;
    return {};
}

std::string Machine() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

// The system's own id of its installation (a container has its own).
std::string MachineId() { return FirstLine("/etc/machine-id"); }

// The namespace of processes this one runs in ("pid:[4026531836]": its
// number): a process number means a process only within it.
std::string ProcessSpace() {
    std::error_code error;
    const std::string link = std::filesystem::read_symlink("/proc/self/ns/pid", error).string();
    std::string number;
    std::copy_if(link.begin(), link.end(), std::back_inserter(number), [](char c) { return c >= '0' && c <= '9'; });
    return number;
}

// The process's number as the system's /proc knows it (the one another
// program reads there; in a namespace of processes of its own, getpid()
// gives another).
std::string ThisRun() {
    std::error_code error;
    const std::string process = std::filesystem::read_symlink("/proc/self", error).string();
    return Boot() + "." + MachineId() + "." + ProcessSpace() + "." + process + "." + StartOf(process);
}

// "[pdv <terminal> <machine> ": what the mark of every run of this terminal
// on this machine begins with.
std::string TerminalMark(const std::string& terminal) { return "[pdv " + terminal + " " + Machine() + " "; }

// A run as its mark writes it.
struct TRun {
    std::string boot, machineId, processSpace, process, start;
};

// The run written in a mark after the terminal's; none when it is not one
// of ours (a mark of an earlier version of the program, say).
std::optional<TRun> ReadRun(const std::string& text) {
    std::vector<std::string> fields(1);
    for (const char c : text) {
        if (c == '.')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    if (fields.size() != 5) return std::nullopt;
    return TRun{fields[0], fields[1], fields[2], fields[3], fields[4]};
}

// Whether the connection of `run`, held by the server for this terminal
// (its token, its machine's name and id), is one of this machine's that is
// over: a run of this boot, in this namespace of processes, whose process
// is gone (whatever address the machine has now: no other machine writes
// this boot's id); or one of an earlier boot of this machine seen from the
// address it has now (`sameAddress`). A run in another namespace of
// processes (a container with a copy of the folder) cannot be looked at:
// it is left alone.
bool Over(const TRun& run, bool sameAddress) {
    if (run.boot != Boot()) return sameAddress;
    if (run.processSpace != ProcessSpace()) return false;
    const std::string start = StartOf(run.process);
    return start.empty() || start != run.start;
}

// The machine of an address as the server lists it ("10.0.0.5/51234"),
// without its port.
std::string Host(const std::string& address) { return address.substr(0, address.rfind('/')); }

std::mutex lostMutex;
std::set<std::pair<std::string, std::int64_t>> lost;  // database, attachment

bool Lost(const std::string& database, std::int64_t attachment) {
    std::lock_guard lock(lostMutex);
    return lost.contains({database, attachment});
}

// The connections this program lost on `database` that the server no longer
// holds (`held`, all of them; or `only`, when not 0) are forgotten: one
// ended stays noted while the server still lists it, ending it.
void Forget(const std::string& database, const std::set<std::int64_t>& held, std::int64_t only) {
    std::lock_guard lock(lostMutex);
    std::erase_if(lost, [&](const auto& l) {
        return l.first == database && (only == 0 || l.second == only) && !held.contains(l.second);
    });
}

// Ends, on `connection`, the connections of this terminal that are over;
// only `only` when it is not 0. How many it ended.
int End(TDbConnection& connection, std::int64_t only) {
    const std::string database = connection.ConnectString();
    const std::string mark = TerminalMark(connection.Params.Terminal);
    TDbTransaction transaction(connection);
    transaction.LockTimeout = 0;
    TDbQuery held(connection, &transaction);
    // The server's list of connections (SYSDBA's, the program's user: all).
    held.SetSQL("select a.mon$attachment_id, a.mon$remote_process, a.mon$remote_address, "
                "m.mon$remote_address as own_address "
                "from mon$attachments a join mon$attachments m on m.mon$attachment_id = current_connection "
                "where a.mon$attachment_id <> current_connection" +
                (only ? " and a.mon$attachment_id = " + std::to_string(only) : std::string()));
    held.Open();
    std::set<std::int64_t> ids;
    std::vector<std::int64_t> over;
    for (; !held.Eof(); held.Next()) {
        const std::int64_t id = held.FieldByName("MON$ATTACHMENT_ID").AsInt64();
        ids.insert(id);
        const std::string process = held.FieldByName("MON$REMOTE_PROCESS").AsString();
        const size_t at = process.find(mark);
        const size_t end = at == std::string::npos ? at : process.find(']', at);
        if (end == std::string::npos) continue;
        const auto run = ReadRun(process.substr(at + mark.size(), end - at - mark.size()));
        if (!run || run->machineId != MachineId()) continue;
        const bool sameAddress = Host(held.FieldByName("MON$REMOTE_ADDRESS").AsString()) ==
                                 Host(held.FieldByName("OWN_ADDRESS").AsString());
        // One this program lost is known by its number, whatever address
        // the machine had for it.
        if (Lost(database, id) || Over(*run, sameAddress)) over.push_back(id);
    }
    held.Close();
    for (const std::int64_t id : over) {
        TDbQuery end(connection, &transaction);
        end.SetSQL("delete from mon$attachments where mon$attachment_id = " + std::to_string(id));
        end.ExecSQL();
    }
    transaction.Commit();
    Forget(database, ids, only);
    return static_cast<int>(over.size());
}

} // namespace

std::string ProcessName(const std::string& terminal) {
    const std::string mark = " " + TerminalMark(terminal) + ThisRun() + "]";
    std::error_code error;
    std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
    const size_t room = mark.size() < ProcessNameMax ? ProcessNameMax - mark.size() : 0;
    if (path.size() > room) path = path.substr(path.size() - room);  // the program's own name is at the end
    return (path + mark).substr(0, ProcessNameMax);
}

void NoteLost(const std::string& database, std::int64_t attachment) {
    if (attachment <= 0) return;
    std::lock_guard lock(lostMutex);
    lost.insert({database, attachment});
}

bool AnyLost(const std::string& database) {
    std::lock_guard lock(lostMutex);
    return std::any_of(lost.begin(), lost.end(), [&](const auto& l) { return l.first == database; });
}

int EndEarlier(TDbConnection& connection) { return End(connection, 0); }

bool EndIfOver(TDbConnection& connection, std::int64_t attachment) { return End(connection, attachment) > 0; }

} // namespace dbterminal
