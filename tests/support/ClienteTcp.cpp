/*
 * Le appends whatever one recv brings to lido_. Cabecalho waits in lido_ for the blank line and
 * scans the header lines for Content-Length. Resposta or RespostaDescartada then cut one reply off
 * the front of lido_, leaving later bytes for the next call. Every read within one call shares a
 * single deadline computed at entry, so a reply split over many packets still gets only prazo in
 * all.
 */
#include "tests/support/ClienteTcp.h"
#include "tests/support/ConexaoTcp.h"

#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

ClienteTcp::ClienteTcp(int porta, const char* origem) : fd_(ConectaTcp(porta, origem)) {}

ClienteTcp::~ClienteTcp() {
    if (fd_ >= 0) close(fd_);
}

void ClienteTcp::Reinicia() {
    if (fd_ < 0) return;
    // l_onoff 1 with l_linger 0 makes close drop unsent data and send RST instead of FIN.
    const linger agora{1, 0};  // closing sends a reset
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &agora, sizeof agora);
    close(fd_);
    fd_ = -1;
}

void ClienteTcp::FechaEnvio() {
    if (fd_ >= 0) shutdown(fd_, SHUT_WR);
}

bool ClienteTcp::Envia(std::string_view bytes) { return EnviaTudo(fd_, bytes); }

bool ClienteTcp::Le(std::chrono::steady_clock::time_point limite) {
    const auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now());
    pollfd p{fd_, POLLIN, 0};
    // A passed deadline, or poll timing out or failing, returns true as if still open, so callers
    // check the clock themselves; only recv returning 0 or an error reports the end.
    if (falta.count() <= 0 || poll(&p, 1, static_cast<int>(falta.count())) <= 0) return true;
    char bloco[64 * 1024];
    const ssize_t n = recv(fd_, bloco, sizeof bloco, 0);
    if (n <= 0) return false;
    lido_.append(bloco, static_cast<size_t>(n));
    return true;
}

size_t ClienteTcp::Cabecalho(std::chrono::steady_clock::time_point limite, size_t& tamanho) {
    size_t fimCabecalho;
    while ((fimCabecalho = lido_.find("\r\n\r\n")) == std::string::npos) {
        if (!Le(limite) || std::chrono::steady_clock::now() >= limite) return std::string::npos;
    }
    tamanho = 0;
    // Starts at the first line end, so the status line is skipped and each header line is compared
    // case-insensitively; a repeated Content-Length leaves the last one, and stoul throws on a
    // value without digits.
    for (size_t linha = lido_.find("\r\n"); linha < fimCabecalho; linha = lido_.find("\r\n", linha + 2)) {
        constexpr std::string_view campo = "Content-Length:";
        if (strncasecmp(lido_.c_str() + linha + 2, campo.data(), campo.size()) == 0)
            tamanho = std::stoul(lido_.substr(linha + 2 + campo.size()));
    }
    return fimCabecalho + 4;
}

std::string ClienteTcp::Resposta(std::chrono::milliseconds prazo, bool aHead) {
    const auto limite = std::chrono::steady_clock::now() + prazo;
    size_t tamanho = 0;
    const size_t cabecalho = Cabecalho(limite, tamanho);
    if (cabecalho == std::string::npos) return "";
    const size_t total = cabecalho + (aHead ? 0 : tamanho);
    while (lido_.size() < total) {
        if (!Le(limite) || std::chrono::steady_clock::now() >= limite) return "";
    }
    std::string resposta = lido_.substr(0, total);
    lido_.erase(0, total);
    return resposta;
}

std::string ClienteTcp::RespostaDescartada(size_t& corpo, std::chrono::milliseconds prazo,
                                           std::chrono::milliseconds pausa) {
    const auto limite = std::chrono::steady_clock::now() + prazo;
    size_t tamanho = 0;
    corpo = 0;
    const size_t tamanhoCabecalho = Cabecalho(limite, tamanho);
    if (tamanhoCabecalho == std::string::npos) return "";
    std::string cabecalho = lido_.substr(0, tamanhoCabecalho);
    lido_.erase(0, tamanhoCabecalho);
    for (;;) {
        // Capping at tamanho - corpo keeps the bytes of a following reply in lido_.
        const size_t parte = std::min(lido_.size(), tamanho - corpo);
        lido_.erase(0, parte);
        corpo += parte;
        if (corpo == tamanho) return cabecalho;
        if (pausa.count() > 0) std::this_thread::sleep_for(pausa);
        if (!Le(limite) || std::chrono::steady_clock::now() >= limite) return "";
    }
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
    // Offset 9 is the length of "HTTP/1.1 ", so "HTTP/1.1 404 Not Found" gives 404; a text of 12
    // bytes or fewer gives 0.
    return resposta.size() > 12 ? std::stoi(resposta.substr(9, 3)) : 0;
}

std::string ClienteTcp::Corpo(const std::string& resposta) {
    const size_t fim = resposta.find("\r\n\r\n");
    return fim == std::string::npos ? "" : resposta.substr(fim + 4);
}
