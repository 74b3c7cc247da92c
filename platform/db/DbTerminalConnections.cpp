#include "platform/db/DbTerminalConnections.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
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

// The process's number as the system's /proc knows it (the one another
// program reads there; in a namespace of processes of its own, getpid()
// gives another).
std::string ThisRun() {
    std::error_code error;
    const std::string process = std::filesystem::read_symlink("/proc/self", error).string();
    return Boot() + "." + process + "." + StartOf(process);
}

// "[pdv <terminal> <machine> ": what the mark of every run of this terminal
// on this machine begins with.
std::string TerminalMark(const std::string& terminal) { return "[pdv " + terminal + " " + Machine() + " "; }

// Whether the run written in a mark after the terminal's is over.
bool RunOver(const std::string& run) {
    const size_t first = run.find('.');
    const size_t second = run.find('.', first == std::string::npos ? first : first + 1);
    if (second == std::string::npos) return false;  // not a mark of ours: left alone
    if (run.substr(0, first) != Boot()) return true;
    const std::string start = StartOf(run.substr(first + 1, second - first - 1));
    return start.empty() || start != run.substr(second + 1);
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
        if (at == std::string::npos || Host(held.FieldByName("MON$REMOTE_ADDRESS").AsString()) !=
                                           Host(held.FieldByName("OWN_ADDRESS").AsString()))
            continue;
        const size_t end = process.find(']', at);
        if (end == std::string::npos) continue;
        if (Lost(database, id) || RunOver(process.substr(at + mark.size(), end - at - mark.size())))
            over.push_back(id);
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

int EndEarlier(TDbConnection& connection) { return End(connection, 0); }

bool EndIfOver(TDbConnection& connection, std::int64_t attachment) { return End(connection, attachment) > 0; }

} // namespace dbterminal
