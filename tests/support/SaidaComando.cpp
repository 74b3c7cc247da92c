/*
 * Runs external commands for tests and returns their output, throwing std::runtime_error when they
 * cannot start or exit nonzero. SaidaComando goes through the shell with popen; SaidaPrograma uses
 * posix_spawnp with a merged environment, with stdout and stderr on one pipe. Aspas quotes an
 * argument for a SaidaComando command line.
 */
#include "tests/support/SaidaComando.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

extern char** environ;

std::string SaidaComando(const std::string& comando) {
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(comando.c_str(), "r"), pclose);
    if (!p) throw std::runtime_error("não executou: " + comando);
    std::string saida;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p.get())) > 0) saida.append(buf.data(), n);
    // release hands the stream to this explicit pclose, so the unique_ptr does not close it a
    // second time.
    int status = pclose(p.release());
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("falhou: " + comando);
    return saida;
}

std::string SaidaPrograma(const std::vector<std::string>& argumentos, const std::vector<std::string>& ambiente) {
    std::vector<char*> argv;
    for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) {
        const char* igual = std::strchr(*e, '=');
        // nome counts the name and its '=', so an environ entry is dropped when any given entry
        // starts with the same NAME=; for example, PATH=x given replaces PATH but leaves PATHEXT.
        const size_t nome = igual ? static_cast<size_t>(igual - *e) + 1 : std::strlen(*e);
        bool trocada = false;
        for (const auto& a : ambiente) trocada = trocada || a.compare(0, nome, *e, nome) == 0;
        if (!trocada) envp.push_back(*e);
    }
    for (const auto& a : ambiente) envp.push_back(const_cast<char*>(a.c_str()));
    envp.push_back(nullptr);

    int canal[2];
    if (pipe2(canal, O_CLOEXEC) != 0) throw std::runtime_error("pipe falhou");
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, canal[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&acoes, canal[1], STDERR_FILENO);
    pid_t pid = 0;
    const int erro = posix_spawnp(&pid, argv[0], &acoes, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acoes);
    ::close(canal[1]);
    std::string saida;
    if (erro == 0) {
        std::array<char, 4096> buf;
        ssize_t n;
        while ((n = ::read(canal[0], buf.data(), buf.size())) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) saida.append(buf.data(), static_cast<size_t>(n));
    }
    ::close(canal[0]);
    if (erro != 0) throw std::runtime_error("não executou: " + argumentos.front());
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("falhou: " + argumentos.front() + ": " + saida);
    return saida;
}

std::string Aspas(const std::string& argumento) {
    std::string r = "'";
    // Each quote becomes '\'' (close, escaped quote, reopen), so it's gives 'it'\''s'.
    for (char c : argumento) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}
