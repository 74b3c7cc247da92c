/*
 * Scans /proc for numeric entries, reads each process's exe link and keeps those whose base name
 * matches, optionally only those whose /proc directory belongs to the effective user.
 * FindProcesses and IsProgramRunning compare without case; TerminateProcesses compares exactly.
 */
#include "platform/os/ProcessList.h"

#include <dirent.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <memory>
#include <optional>

namespace {

constexpr std::string_view kDeleted = " (deleted)";

std::optional<pid_t> PidOf(std::string_view entry) {
    pid_t pid = 0;
    auto [end, ec] = std::from_chars(entry.data(), entry.data() + entry.size(), pid);
    // Rejects ".", "..", "self" and anything else that is not wholly a positive number.
    if (ec != std::errc() || end != entry.data() + entry.size() || pid <= 0) return std::nullopt;
    return pid;
}

bool OwnedByCurrentUser(pid_t pid) {
    struct stat st {};
    std::string dir = "/proc/" + std::to_string(pid);
    return ::stat(dir.c_str(), &st) == 0 && st.st_uid == ::geteuid();
}

std::string_view BaseName(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool SameName(std::string_view a, std::string_view b, bool ignoreCase) {
    if (a.size() != b.size()) return false;
    return ignoreCase ? ::strncasecmp(a.data(), b.data(), a.size()) == 0 : a == b;
}

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

std::vector<pid_t> Matching(std::string_view exeName, ProcessOwner owner, bool ignoreCase) {
    std::vector<pid_t> pids;
    std::unique_ptr<DIR, DirCloser> proc(::opendir("/proc"));
    // An empty name matches nothing, and an unreadable /proc gives an empty list.
    if (!proc || exeName.empty()) return pids;
    while (const dirent* e = ::readdir(proc.get())) {
        auto pid = PidOf(e->d_name);
        if (!pid) continue;
        std::string exe = ExecutablePath(*pid);
        if (exe.empty() || !SameName(BaseName(exe), exeName, ignoreCase)) continue;
        // Checked after the name, so stat runs only for processes that already match.
        if (owner == ProcessOwner::CurrentUser && !OwnedByCurrentUser(*pid)) continue;
        pids.push_back(*pid);
    }
    return pids;
}

} // namespace

std::string ExecutablePath(pid_t pid) {
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    std::string path(4096, '\0');
    ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
    // readlink does not terminate the text; a result filling the 4096-byte buffer may be cut
    // short, so it is treated as unreadable.
    if (n <= 0 || size_t(n) >= path.size()) return {};
    path.resize(size_t(n));
    if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
    return path;
}

std::vector<pid_t> FindProcesses(std::string_view exeName, ProcessOwner owner) {
    return Matching(exeName, owner, true);
}

bool IsProgramRunning(std::string_view exeName) {
    return !FindProcesses(exeName).empty();
}

int TerminateProcesses(std::string_view exeName) {
    int count = 0;
    for (pid_t pid : Matching(exeName, ProcessOwner::CurrentUser, false))
        if (pid != ::getpid() && ::kill(pid, SIGTERM) == 0) ++count;
    return count;
}
