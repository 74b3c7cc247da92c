// The program itself: a second copy in the same folder is refused; a server
// it cannot reach at start is told and the program ends at once after.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "platform/os/SingleInstance.h"
#include "platform/os/Spawn.h"
#include "tests/support/Arquivos.h"
#include "tests/support/PortasLocais.h"
#include "tests/support/TempDir.h"

namespace {

// Waits up to `prazo` for the program `pid` to end, calling `aCada` before
// each look: its wait status, or none when it kept running (it is killed).
std::optional<int> EsperaFim(pid_t pid, std::chrono::steady_clock::duration prazo,
                             const std::function<void()>& aCada = {}) {
    const auto limite = std::chrono::steady_clock::now() + prazo;
    int status = 0;
    while (std::chrono::steady_clock::now() < limite) {
        if (aCada) aCada();
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return std::nullopt;
}

}  // namespace

TEST(pdv, SecondCopyIsRefusedWithoutTouchingTheDatabase) {
    const std::string programa = PDV_BINARY_DIR "/bin/pdv";
    if (!std::filesystem::exists(programa)) GTEST_SKIP() << "the program is not built: " << programa;

    // Another copy holds the folder's lock.
    SingleInstance outra(PDV_BINARY_DIR "/bin/pdv.lock");
    if (!outra.Acquire()) GTEST_SKIP() << "a copy of the program is running in " PDV_BINARY_DIR "/bin";

    const TempDir pasta;
    const std::string log = (pasta.Path() / "dialogos.log").string();
    setenv("POS_UI_LOG", log.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    SpawnResult filho = SpawnProgram({programa});
    unsetenv("POS_UI_LOG");
    ASSERT_TRUE(filho) << filho.error;

    // A copy that was not refused would run its message loop: stop it.
    const std::optional<int> status = EsperaFim(filho.pid, std::chrono::seconds(30));
    if (!status) FAIL() << "the second copy kept running";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);

    const std::string linhas = LerArquivo(log);
    EXPECT_NE(linhas.find("\tPrograma já aberto\tEste programa já está aberto!\n"), std::string::npos) << linhas;
    EXPECT_EQ(std::count(linhas.begin(), linhas.end(), '\n'), 1) << "one dialog, no database error: " << linhas;
}

// The server lies beyond a network that drops every packet (connects hang):
// with the default settings the program tries four times (three more, 2 s
// apart, on its own), tells it at start within those four TEMPO_CONEXAO and
// three pauses plus a few seconds and, the message answered, ends within
// 2 s; nothing of the attempt it gave up holds its exit for the system's two
// minutes of retries. Run in a network namespace of its own (root).
TEST(pdv, StartUpTimeOutEndsTheProgramRightAfterTheMessage) {
    const std::string programa = PDV_BINARY_DIR "/bin/pdv";
    if (!std::filesystem::exists(programa)) GTEST_SKIP() << "the program is not built: " << programa;
    if (geteuid() != 0 || std::system("unshare --net true 2>/dev/null") != 0)
        GTEST_SKIP() << "needs root and a network namespace of its own";

    const TempDir temporaria;
    const std::filesystem::path& pasta = temporaria.Path();
    std::filesystem::copy_file(programa, pasta / "pdv");
    // TEMPO_CONEXAO left out: its default, 5 s.
    std::ofstream(pasta / "rota.ini") << "[CONEXAO]\nSERVIDOR=10.77.0.2\nPORTA=3050\nBANCO=/dados/VANTORA.FDB\n"
                                         "SENHA=segredo-do-bar\n[SERVIDORES]\nATIVO=N\n";
    const std::string log = (pasta / "dialogos.log").string();
    setenv("POS_UI_LOG", log.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const auto inicio = std::chrono::steady_clock::now();
    SpawnResult filho =
        SpawnProgram({"unshare", "--net", "--", "sh", "-c",
                      "ip link set lo up && ip route add 10.77.0.0/24 dev lo && exec " + (pasta / "pdv").string()});
    unsetenv("POS_UI_LOG");
    ASSERT_TRUE(filho) << filho.error;

    // The message is answered as soon as it is shown (scripted dialogs).
    using std::chrono::steady_clock;
    steady_clock::time_point dito{};
    const std::optional<int> status = EsperaFim(filho.pid, std::chrono::seconds(60), [&] {
        if (dito == steady_clock::time_point{} && LerArquivo(log).find('\n') != std::string::npos)
            dito = steady_clock::now();
    });
    const steady_clock::time_point fim = steady_clock::now();
    if (!status) FAIL() << "the program kept running: " << LerArquivo(log);
    const std::string linhas = LerArquivo(log);
    ASSERT_NE(dito, steady_clock::time_point{}) << "no message";
    EXPECT_NE(linhas.find("O servidor 10.77.0.2:3050 não respondeu em 5 s."), std::string::npos) << linhas;
    EXPECT_EQ(linhas.find("segredo-do-bar"), std::string::npos);
    EXPECT_LT(dito - inicio, std::chrono::seconds(4 * 5 + 3 * 2 + 4)) << "the message came late";
    EXPECT_LT(fim - dito, std::chrono::seconds(2)) << "the program took long to end after the message";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
}

// SIGTERM ends the program whatever is on screen: started with its server
// refusing connections, it shows its first dialog (the database client has
// installed its own signal handlers by then) and, told to end, ends within a
// few seconds, through its own exit rather than killed by the signal.
TEST(pdv, SigtermEndsTheProgramWithItsFirstDialogOpen) {
    const std::string programa = PDV_BINARY_DIR "/bin/pdv";
    if (!std::filesystem::exists(programa)) GTEST_SKIP() << "the program is not built: " << programa;

    const TempDir temporaria;
    const std::filesystem::path& pasta = temporaria.Path();
    std::filesystem::copy_file(programa, pasta / "pdv");
    std::ofstream(pasta / "rota.ini") << "[CONEXAO]\nSERVIDOR=127.0.0.1\nPORTA=" << PortaLivre()
                                      << "\nBANCO=/dados/VANTORA.FDB\n[SERVIDORES]\nATIVO=N\n";
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    SpawnResult filho = SpawnProgram({(pasta / "pdv").string()});
    ASSERT_TRUE(filho) << filho.error;
    std::this_thread::sleep_for(std::chrono::seconds(4));  // the refusal is told at once
    ASSERT_FALSE(waitpid(filho.pid, nullptr, WNOHANG) == filho.pid) << "the program ended by itself";
    kill(filho.pid, SIGTERM);
    const std::optional<int> status = EsperaFim(filho.pid, std::chrono::seconds(10));
    ASSERT_TRUE(status) << "the program kept running after SIGTERM";
    EXPECT_TRUE(WIFEXITED(*status)) << *status;
}

