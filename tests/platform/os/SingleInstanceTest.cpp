#include "platform/os/SingleInstance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Exception.h"
#include "tests/support/TempDir.h"

namespace {

// Exit code of a child process that tries to take the lock: 0 taken, 1 refused.
int TryInOtherProcess(const std::string& lockFile) {
    pid_t pid = ::fork();
    if (pid == 0) {
        SingleInstance other(lockFile);
        ::_exit(other.Acquire() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SingleInstance, SecondProcessIsRefusedUntilRelease) {
    TempDir dir;
    std::string lockFile = (dir.Path() / "pdv.lock").string();
    {
        SingleInstance first(lockFile);
        ASSERT_TRUE(first.Acquire());
        EXPECT_TRUE(first.Acquire());  // taking it again in the holder is fine
        EXPECT_EQ(TryInOtherProcess(lockFile), 1);
        first.Release();
        EXPECT_FALSE(first.Held());
        EXPECT_EQ(TryInOtherProcess(lockFile), 0);
        ASSERT_TRUE(first.Acquire());
        EXPECT_EQ(TryInOtherProcess(lockFile), 1);
        struct stat st {};
        ASSERT_EQ(::stat(lockFile.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    EXPECT_EQ(TryInOtherProcess(lockFile), 0);  // the destructor let it go
}

TEST(SingleInstance, UnopenableLockFileRaises) {
    TempDir dir;
    SingleInstance lock((dir.Path() / "falta" / "pdv.lock").string());
    EXPECT_THROW(lock.Acquire(), Exception);
}

} // namespace
