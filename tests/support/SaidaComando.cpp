#include "tests/support/SaidaComando.h"

#include <stdio.h>
#include <sys/wait.h>

#include <array>
#include <memory>
#include <stdexcept>

std::string SaidaComando(const std::string& comando) {
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(comando.c_str(), "r"), pclose);
    if (!p) throw std::runtime_error("não executou: " + comando);
    std::string saida;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p.get())) > 0) saida.append(buf.data(), n);
    int status = pclose(p.release());
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("falhou: " + comando);
    return saida;
}

std::string Aspas(const std::string& argumento) {
    std::string r = "'";
    for (char c : argumento) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}
