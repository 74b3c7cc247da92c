#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>

#include "platform/os/ProcessList.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/Spawn.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A copy of sleep whose name is far longer than the 15 characters of `comm`.
class LongNamedSleep : public ::testing::Test {
protected:
    void SetUp() override {
        // Unique per test process: tests run in parallel and must not see each other's copy.
        name_ = "ServidorDeImpressaoDoPdvTeste" + std::to_string(::getpid());
        exe_ = dir_.Path() / name_;
        fs::copy_file("/bin/sleep", exe_);
        fs::permissions(exe_, fs::perms::owner_all);
    }
    pid_t Start() {
        SpawnResult r = SpawnProgram({exe_.string(), "60"});
        EXPECT_TRUE(r) << r.error;
        return r.pid;
    }
    static bool Contains(const std::vector<pid_t>& pids, pid_t pid) {
        return std::find(pids.begin(), pids.end(), pid) != pids.end();
    }
    static void ExpectEndedBySigterm(pid_t pid) {
        int status = WaitProgram(pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGTERM);
    }

    static std::string Upper(std::string s) {
        for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }

    TempDir dir_;
    std::string name_;
    fs::path exe_;
};

TEST_F(LongNamedSleep, FoundByFullNameAndTerminatedByExactName) {
    pid_t pid = Start();
    EXPECT_EQ(ExecutablePath(pid), exe_.string());
    EXPECT_TRUE(Contains(FindProcesses(Upper(name_)), pid));
    EXPECT_TRUE(Contains(FindProcesses(name_, ProcessOwner::CurrentUser), pid));
    EXPECT_TRUE(IsProgramRunning(Upper(name_)));
    EXPECT_FALSE(IsProgramRunning(name_.substr(0, 15)));  // what `comm` would hold is not the name
    EXPECT_FALSE(IsProgramRunning(""));

    EXPECT_EQ(TerminateProcesses(Upper(name_)), 0);  // case counts here
    EXPECT_EQ(TerminateProcesses(name_), 1);
    ExpectEndedBySigterm(pid);
    EXPECT_FALSE(IsProgramRunning(name_));
}

TEST_F(LongNamedSleep, RemovedExecutableStillFound) {
    pid_t pid = Start();
    fs::remove(exe_);  // the link now ends in " (deleted)"
    EXPECT_EQ(ExecutablePath(pid), exe_.string());
    EXPECT_TRUE(IsProgramRunning(name_));
    EXPECT_EQ(TerminateProcesses(name_), 1);
    ExpectEndedBySigterm(pid);
}

TEST(SpawnProgram, MissingProgramFails) {
    for (const auto& argv : std::vector<std::vector<std::string>>{
             {"/nao/existe/programa"}, {"programa-que-nao-existe-no-path"}, {}, {""}}) {
        SpawnResult r = SpawnProgram(argv);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.pid, -1);
        EXPECT_FALSE(r.error.empty());
    }
}

TEST(SpawnProgram, SearchesPathAndReportsExitStatus) {
    SpawnResult r = SpawnProgram({"sh", "-c", "exit 7"});
    ASSERT_TRUE(r) << r.error;
    int status = WaitProgram(r.pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(WaitProgram(r.pid), -1);  // already collected
}

// The child must not inherit what this program set up for itself: an
// ignored SIGTERM would make it unstoppable, an open descriptor (such as
// the single-instance lock) would outlive this program in it.
TEST(SpawnProgram, ChildStartsCleanInItsOwnSession) {
    int fd = ::open("/dev/null", O_RDONLY);  // inheritable on purpose
    ASSERT_GE(fd, 3);
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGTERM, &ignore, &old);
    std::string script = "test -e /proc/self/fd/" + std::to_string(fd) + " && exit 1; exec sleep 60";
    SpawnResult r = SpawnProgram({"/bin/sh", "-c", script});
    ::sigaction(SIGTERM, &old, nullptr);
    ::close(fd);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(::getsid(r.pid), r.pid);
    // Wait until the shell has replaced itself with sleep (or has exited).
    for (int i = 0; i < 2000 && fs::path(ExecutablePath(r.pid)).filename() != "sleep"; ++i) ::usleep(5000);
    ::kill(r.pid, SIGTERM);
    int status = WaitProgram(r.pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

TEST(SpawnProgram, DetachedChildLeavesNoZombie) {
    SpawnResult r = SpawnProgramDetached({"true"});
    ASSERT_TRUE(r) << r.error;
    // kill(pid, 0) succeeds on a zombie; it fails once the child was collected.
    int i = 0;
    while (::kill(r.pid, 0) == 0 && i++ < 2000) ::usleep(5000);
    EXPECT_EQ(errno, ESRCH);
}

TEST(ProgramFolder, IsTheFolderOfThisExecutable) {
    EXPECT_EQ(ProgramFolder(), std::string(PDV_BINARY_DIR) + "/tests/");
}

} // namespace
