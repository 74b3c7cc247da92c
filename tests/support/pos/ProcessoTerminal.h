#pragma once
// A terminal in a process of its own: this test program run again on a
// disabled test, which reads what it is to do from VariavelDoTerminal
// (fields joined by "|"). It can be killed at any moment, as a terminal
// switched off, or run beside others, each with its own data module.
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/Spawn.h"

namespace terminais {

constexpr const char* VariavelDoTerminal = "PDV_TERMINAL_DE_TESTE";

inline std::vector<std::string> Partes(const std::string& texto) {
    std::vector<std::string> partes;
    size_t i = 0;
    for (size_t j; (j = texto.find('|', i)) != std::string::npos; i = j + 1) partes.push_back(texto.substr(i, j - i));
    partes.push_back(texto.substr(i));
    return partes;
}

// A terminal process, killed and collected on every way out of the test.
class TTerminal {
public:
    // This program run on the disabled test `filtro`, reading `ambiente`,
    // its clock in the time zone `fuso` (the test's own when empty), through
    // `antes` (a command that runs another, when given).
    TTerminal(const std::string& filtro, const std::string& ambiente, const std::string& fuso = "",
              const std::vector<std::string>& antes = {}) {
        std::vector<std::string> comando = antes;
        comando.insert(comando.end(), {"env", std::string(VariavelDoTerminal) + "=" + ambiente});
        if (!fuso.empty()) comando.push_back("TZ=" + fuso);
        for (const std::string& a : {std::filesystem::read_symlink("/proc/self/exe").string(),
                                     std::string("--gtest_also_run_disabled_tests"), "--gtest_filter=" + filtro})
            comando.push_back(a);
        const SpawnResult r = SpawnProgram(comando);
        pid_ = r.pid;
        erro_ = r.error;
    }
    ~TTerminal() {
        if (pid_ > 0) Mata();
    }
    TTerminal(const TTerminal&) = delete;
    TTerminal& operator=(const TTerminal&) = delete;

    bool Iniciou() const { return pid_ > 0; }
    const std::string& Erro() const { return erro_; }
    pid_t Pid() const { return pid_; }
    // SIGKILL and the status it left.
    int Mata() {
        kill(pid_, SIGKILL);
        return Espera();
    }
    int Espera() {
        const int status = WaitProgram(pid_);
        pid_ = -1;
        return status;
    }
    // Whether it has ended, without waiting and without collecting it (its
    // process id stays its own until Espera).
    bool Terminou() const {
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
    }
    // Waits until `momento` or until it ends, whichever comes first, without
    // collecting it: a kill at `momento` of a terminal that has ended meets
    // what one at its end meets, and the wait past its end is spared.
    void EsperaAte(std::chrono::steady_clock::time_point momento) const {
        const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
        if (fd < 0) {
            std::this_thread::sleep_until(momento);
            return;
        }
        pollfd p{fd, POLLIN, 0};
        for (auto falta = momento - std::chrono::steady_clock::now(); falta.count() > 0;
             falta = momento - std::chrono::steady_clock::now()) {
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(falta).count();
            const timespec espera{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
            if (ppoll(&p, 1, &espera, nullptr) > 0) break;
        }
        close(fd);
    }

private:
    pid_t pid_ = -1;
    std::string erro_;
};

}  // namespace terminais
