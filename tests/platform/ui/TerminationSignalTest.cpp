#include "platform/ui/TerminationSignal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/Arquivos.h"
#include "tests/support/TempDir.h"

namespace {

// The signals blocked in a process, as its /proc status tells them (SigBlk).
unsigned long long Bloqueados(const std::string& status) {
    std::istringstream linhas(status);
    for (std::string linha; std::getline(linhas, linha);)
        if (linha.rfind("SigBlk:", 0) == 0) return std::stoull(linha.substr(7), nullptr, 16);
    ADD_FAILURE() << "sem SigBlk em " << status;
    return ~0ull;
}

constexpr unsigned long long Sinal(int s) { return 1ull << (s - 1); }

} // namespace

// Programs started through Qt with fork (startDetached, and so the desktop's
// opener of QDesktopServices::openUrl), with no shell between that would
// clear the mask, can be ended by SIGTERM and SIGINT though the program
// blocks them.
TEST(TerminationSignal, ChildrenStartedThroughQtHaveTheSignalsUnblocked) {
    BlockTerminationSignals();
    TempDir pasta;
    const std::string copia = (pasta.Path() / "status").string();
    ASSERT_TRUE(QProcess::startDetached("/bin/cp", {"/proc/self/status", QString::fromStdString(copia)}));
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(copia) && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // cp may still be writing: read it once it has a whole SigBlk line.
    std::string status;
    while ((status = LerArquivo(copia)).find("SigIgn") == std::string::npos &&
           std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const unsigned long long doDestacado = Bloqueados(status);
    EXPECT_EQ(doDestacado & (Sinal(SIGTERM) | Sinal(SIGINT)), 0u) << std::hex << doDestacado;

    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGTERM);
    sigaddset(&sinais, SIGINT);
    ::pthread_sigmask(SIG_UNBLOCK, &sinais, nullptr);
}

// SIGTERM, even while a modal dialog runs its own loop, ends the main loop
// with success; nothing of the handler's default action (the process goes on).
TEST(TerminationSignal, SigtermLeavesEveryEventLoop) {
    ExitOnTerminationSignal();
    QDialog aberto;
    bool dialogoSaiu = false;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(50, [] { ::kill(::getpid(), SIGTERM); });
        aberto.exec();
        dialogoSaiu = true;
    });
    QTimer socorro;  // a loop nobody left ends the test as a failure
    socorro.setSingleShot(true);
    QObject::connect(&socorro, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    socorro.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(dialogoSaiu);
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    aberto.hide();
}
