#include "tests/support/ClienteTcp.h"
#include "tests/support/ConexaoTcp.h"

#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

ClienteTcp::ClienteTcp(int porta, const char* origem) : fd_(ConectaTcp(porta, origem)) {}

ClienteTcp::~ClienteTcp() {
    if (fd_ >= 0) close(fd_);
}

bool ClienteTcp::Envia(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool ClienteTcp::Le(std::chrono::steady_clock::time_point limite) {
    const auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now());
    pollfd p{fd_, POLLIN, 0};
    if (falta.count() <= 0 || poll(&p, 1, static_cast<int>(falta.count())) <= 0) return true;
    char bloco[64 * 1024];
    const ssize_t n = recv(fd_, bloco, sizeof bloco, 0);
    if (n <= 0) return false;
    lido_.append(bloco, static_cast<size_t>(n));
    return true;
}

std::string ClienteTcp::Resposta(std::chrono::milliseconds prazo, bool aHead) {
    const auto limite = std::chrono::steady_clock::now() + prazo;
    size_t fimCabecalho;
    while ((fimCabecalho = lido_.find("\r\n\r\n")) == std::string::npos) {
        if (!Le(limite) || std::chrono::steady_clock::now() >= limite) return "";
    }
    size_t tamanho = 0;
    for (size_t linha = lido_.find("\r\n"); linha < fimCabecalho; linha = lido_.find("\r\n", linha + 2)) {
        constexpr std::string_view campo = "Content-Length:";
        if (strncasecmp(lido_.c_str() + linha + 2, campo.data(), campo.size()) == 0)
            tamanho = std::stoul(lido_.substr(linha + 2 + campo.size()));
    }
    const size_t total = fimCabecalho + 4 + (aHead ? 0 : tamanho);
    while (lido_.size() < total) {
        if (!Le(limite) || std::chrono::steady_clock::now() >= limite) return "";
    }
    std::string resposta = lido_.substr(0, total);
    lido_.erase(0, total);
    return resposta;
}

bool ClienteTcp::Fechada(std::chrono::milliseconds prazo) {
    const auto limite = std::chrono::steady_clock::now() + prazo;
    while (std::chrono::steady_clock::now() < limite) {
        if (!Le(limite)) return true;
        lido_.clear();
    }
    return false;
}

int ClienteTcp::Status(const std::string& resposta) {
    return resposta.size() > 12 ? std::stoi(resposta.substr(9, 3)) : 0;
}

std::string ClienteTcp::Corpo(const std::string& resposta) {
    const size_t fim = resposta.find("\r\n\r\n");
    return fim == std::string::npos ? "" : resposta.substr(fim + 4);
}
