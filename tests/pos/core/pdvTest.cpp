// The program itself: a second copy in the same folder is refused.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/os/SingleInstance.h"
#include "platform/os/Spawn.h"

TEST(pdv, SecondCopyIsRefusedWithoutTouchingTheDatabase) {
    const std::string programa = PDV_BINARY_DIR "/bin/pdv";
    if (!std::filesystem::exists(programa)) GTEST_SKIP() << "the program is not built: " << programa;

    // Another copy holds the folder's lock.
    SingleInstance outra(PDV_BINARY_DIR "/bin/pdv.lock");
    if (!outra.Acquire()) GTEST_SKIP() << "a copy of the program is running in " PDV_BINARY_DIR "/bin";

    const std::string log = (std::filesystem::temp_directory_path() / ("pdvTest-" + std::to_string(getpid()))).string();
    std::filesystem::remove(log);
    setenv("POS_UI_LOG", log.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    SpawnResult filho = SpawnProgram({programa});
    unsetenv("POS_UI_LOG");
    ASSERT_TRUE(filho) << filho.error;

    // A copy that was not refused would run its message loop: stop it.
    int status = 0;
    pid_t fim = 0;
    for (int i = 0; i < 300 && fim == 0; ++i) {
        fim = waitpid(filho.pid, &status, WNOHANG);
        if (fim == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (fim == 0) {
        kill(filho.pid, SIGKILL);
        waitpid(filho.pid, &status, 0);
        FAIL() << "the second copy kept running";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::stringstream texto;
    texto << std::ifstream(log).rdbuf();
    std::filesystem::remove(log);
    std::string linhas = texto.str();
    EXPECT_NE(linhas.find("\tPrograma já aberto\tEste programa já está aberto!\n"), std::string::npos) << linhas;
    EXPECT_EQ(std::count(linhas.begin(), linhas.end(), '\n'), 1) << "one dialog, no database error: " << linhas;
}
