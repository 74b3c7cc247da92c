/*
 * Starts programs through posix_spawn or posix_spawnp and collects them with waitpid. SpawnProgram
 * builds a null-terminated array of pointers into the caller's strings and sets the child up
 * through a SpawnSetup. It returns either the pid or an error text. SpawnProgramDetached starts
 * the child the same way, then hands the pid to a detached thread that blocks in WaitProgram until
 * the child ends.
 */
#include "platform/os/Spawn.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

// Owns the attribute and file-action objects posix_spawn reads.
class SpawnSetup {
public:
    SpawnSetup() {
        ::posix_spawnattr_init(&attr_);
        ::posix_spawn_file_actions_init(&actions_);
        // Every signal gets its default handling and none stays blocked in the child, whatever
        // this process has ignored or masked; the flags below make posix_spawn apply both sets.
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        ::posix_spawnattr_setsigdefault(&attr_, &all);
        ::posix_spawnattr_setsigmask(&attr_, &none);
        ::posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
        ::posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
    }
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions_);
        ::posix_spawnattr_destroy(&attr_);
    }
    // A copy would destroy the same attribute objects twice.
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    const posix_spawnattr_t* Attr() const { return &attr_; }
    const posix_spawn_file_actions_t* Actions() const { return &actions_; }

private:
    posix_spawnattr_t attr_;
    posix_spawn_file_actions_t actions_;
};

} // namespace

SpawnResult SpawnProgram(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return {-1, "Nenhum programa informado"};
    std::vector<char*> args;
    // The pointers point into argv's strings, so argv must outlive the spawn call; the const_cast
    // only matches the char* array the call takes.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    SpawnSetup setup;
    pid_t pid = -1;
    // A name without a slash, such as "lp", is looked up in PATH by posix_spawnp; "./lp" or
    // "/usr/bin/lp" is used as given.
    bool searchPath = argv[0].find('/') == std::string::npos;
    int rc = searchPath ? ::posix_spawnp(&pid, args[0], setup.Actions(), setup.Attr(), args.data(), environ)
                        : ::posix_spawn(&pid, args[0], setup.Actions(), setup.Attr(), args.data(), environ);
    // posix_spawn returns the error number instead of setting errno, hence strerror(rc).
    if (rc != 0) return {-1, argv[0] + ": " + std::strerror(rc)};
    return {pid, {}};
}

SpawnResult SpawnProgramDetached(const std::vector<std::string>& argv) {
    SpawnResult r = SpawnProgram(argv);
    // The lambda takes the pid by value, so the thread does not depend on r after the return.
    if (r) std::thread([pid = r.pid] { WaitProgram(pid); }).detach();
    return r;
}

int WaitProgram(pid_t pid) {
    int status = 0;
    pid_t rc;
    // Retried only when a signal interrupts the wait; any other failure, such as a pid that is not
    // a child, gives -1.
    do rc = ::waitpid(pid, &status, 0);
    while (rc < 0 && errno == EINTR);
    return rc == pid ? status : -1;
}
