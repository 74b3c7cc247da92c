/*
 * An SMTP server on a loopback port for tests that serves one connection at a time. The
 * constructor listens and starts Rodar on a thread, which accepts connections and hands each to
 * Atender. Atender reads CRLF lines and answers EHLO, AUTH, MAIL, RCPT, DATA and QUIT, storing
 * each completed message in FMensagens under FMutex; Mensagens copies them out. ExigirLogin turns
 * on authentication for later connections, and the constructor's arguments refuse every DATA or
 * only the first ones. The destructor sets FParar and joins.
 */
#include "tests/support/ServidorSmtpTeste.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <cctype>

#include "tests/support/ConexaoTcp.h"

namespace {

bool Enviar(int s, const std::string& linha) { return EnviaTudo(s, linha + "\r\n"); }

// One line without its CR LF; false when the peer closed or 10 s passed.
bool LerLinha(int s, std::string& buffer, std::string& linha) {
    // Serves whole lines already in buffer before reading more, so bytes past one line stay for
    // the next call.
    for (;;) {
        const size_t fim = buffer.find("\r\n");
        if (fim != std::string::npos) {
            linha = buffer.substr(0, fim);
            buffer.erase(0, fim + 2);
            return true;
        }
        pollfd p{s, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) return false;
        char bloco[4096];
        const ssize_t n = ::recv(s, bloco, sizeof bloco, 0);
        if (n <= 0) return false;
        buffer.append(bloco, static_cast<size_t>(n));
    }
}

std::string Maiusculo(std::string t) {
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t;
}

// "<a@b>" of "MAIL FROM:<a@b> SIZE=10".
std::string Endereco(const std::string& linha) {
    // Empty when either bracket is missing or '>' comes before '<'.
    const size_t a = linha.find('<'), b = linha.find('>');
    return a == std::string::npos || b == std::string::npos || b < a ? std::string() : linha.substr(a + 1, b - a - 1);
}

std::string Base64(const std::string& texto) {
    // Room for 4 characters per started group of 3 bytes, plus the NUL that EVP_EncodeBlock
    // writes: 9 bytes take 13, and the string is resized to the 12 it returns.
    std::string saida(4 * ((texto.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                                  reinterpret_cast<const unsigned char*>(texto.data()), static_cast<int>(texto.size()));
    saida.resize(static_cast<size_t>(n));
    return saida;
}

std::string DeBase64(const std::string& texto) {
    std::string saida(texto.size() + 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                            reinterpret_cast<const unsigned char*>(texto.data()), static_cast<int>(texto.size()));
    if (n < 0) return {};
    // EVP_DecodeBlock counts padding as zero bytes, so they are removed: 4 characters ending in
    // '=' decode to 3 bytes, of which 2 are kept.
    if (texto.ends_with("==")) n -= 2;
    else if (texto.ends_with("=")) n -= 1;
    saida.resize(static_cast<size_t>(n));
    return saida;
}

}  // namespace

void TServidorSmtpTeste::ExigirLogin(const std::string& usuario, const std::string& senha) {
    std::lock_guard<std::mutex> trava(FMutex);
    FUsuario = usuario;
    FSenha = senha;
}

// AUTH PLAIN (with or without the initial answer) or AUTH LOGIN: true when
// user and password are the ones asked.
bool TServidorSmtpTeste::Autenticar(int s, std::string& buffer, const std::string& linha) {
    std::string usuario, senha;
    // 'AUTH PLAIN' and 'AUTH LOGIN' are both 10 characters; what follows is the PLAIN initial
    // answer when the client sent one.
    const std::string resto = linha.size() > 10 ? linha.substr(10) : std::string();
    if (Maiusculo(linha).starts_with("AUTH PLAIN")) {
        std::string dado = resto.empty() ? std::string() : resto.substr(resto.find_first_not_of(' '));
        if (dado.empty()) {
            Enviar(s, "334 ");
            if (!LerLinha(s, buffer, dado)) return false;
        }
        const std::string plano = DeBase64(dado);
        // PLAIN carries authzid NUL user NUL password; the part before the first NUL is ignored.
        const size_t a = plano.find('\0'), b = plano.find('\0', a + 1);
        if (a == std::string::npos || b == std::string::npos) return false;
        usuario = plano.substr(a + 1, b - a - 1);
        senha = plano.substr(b + 1);
    } else {
        std::string dado;
        Enviar(s, "334 " + Base64("Username:"));
        if (!LerLinha(s, buffer, dado)) return false;
        usuario = DeBase64(dado);
        Enviar(s, "334 " + Base64("Password:"));
        if (!LerLinha(s, buffer, dado)) return false;
        senha = DeBase64(dado);
    }
    // Compared under the lock, since ExigirLogin may change the pair from the test's thread.
    std::lock_guard<std::mutex> trava(FMutex);
    return usuario == FUsuario && senha == FSenha;
}

TServidorSmtpTeste::TServidorSmtpTeste(bool recusarDados, int recusarPrimeiros)
    : FRecusarDados(recusarDados), FRecusarPrimeiros(recusarPrimeiros) {
    const TEscutaTcp escuta = EscutaTcp("127.0.0.1", 0, 4);
    FSocket = escuta.fd;
    FPorta = escuta.porta;
    FThread = std::thread([this] { Rodar(); });
}

TServidorSmtpTeste::~TServidorSmtpTeste() {
    FParar = true;
    FThread.join();
    ::close(FSocket);
}

std::vector<TServidorSmtpTeste::TMensagem> TServidorSmtpTeste::Mensagens() const {
    std::lock_guard<std::mutex> trava(FMutex);
    return FMensagens;
}

void TServidorSmtpTeste::Rodar() {
    // The 50 ms poll timeout lets the loop see FParar while no client connects.
    while (!FParar) {
        pollfd p{FSocket, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int conexao = ::accept(FSocket, nullptr, nullptr);
        if (conexao < 0) continue;
        // Each connection is served to its end before the next accept, so clients are handled one
        // after another.
        Atender(conexao);
        ::close(conexao);
    }
}

void TServidorSmtpTeste::Atender(int s) {
    std::string buffer, linha;
    TMensagem atual;
    bool pedeLogin;
    {
        std::lock_guard<std::mutex> trava(FMutex);
        // Read once per connection, so ExigirLogin takes effect from the next connection on.
        pedeLogin = !FUsuario.empty();
    }
    bool logado = !pedeLogin;
    if (!Enviar(s, "220 127.0.0.1 ESMTP teste")) return;
    while (!FParar && LerLinha(s, buffer, linha)) {
        const std::string comando = Maiusculo(linha.substr(0, 4));
        if (comando == "EHLO" || comando == "HELO") {
            Enviar(s, "250-127.0.0.1");
            if (pedeLogin) Enviar(s, "250-AUTH PLAIN LOGIN");
            Enviar(s, "250 8BITMIME");
        } else if (comando == "AUTH") {
            logado = Autenticar(s, buffer, linha);
            if (logado) {
                Enviar(s, "235 Autenticado");
            } else {
                ++FLoginsRecusados;
                Enviar(s, "535 Usuario ou senha invalidos");
            }
        } else if (!logado && (comando == "MAIL" || comando == "RCPT" || comando == "DATA")) {
            Enviar(s, "530 Autenticacao exigida");
        } else if (comando == "MAIL") {
            // MAIL starts a fresh message and discards the recipients and data of the previous
            // one.
            atual = TMensagem{Endereco(linha), {}, {}};
            Enviar(s, "250 OK");
        } else if (comando == "RCPT") {
            atual.para.push_back(Endereco(linha));
            Enviar(s, "250 OK");
        } else if (comando == "DATA") {
            // FTentativas counts DATA commands across all connections; with recusarPrimeiros set
            // to 2, the first two are refused and the third is accepted.
            const int tentativa = ++FTentativas;
            if (FRecusarDados || tentativa <= FRecusarPrimeiros) {
                Enviar(s, "554 Mensagem recusada");
                continue;
            }
            Enviar(s, "354 Fim com <CRLF>.<CRLF>");
            // Ends at a lone '.', and a leading doubled dot loses one dot, undoing dot-stuffing; a
            // connection that closes in mid-data still stores what arrived.
            while (LerLinha(s, buffer, linha) && linha != ".")
                atual.dados += (linha.starts_with("..") ? linha.substr(1) : linha) + "\r\n";
            {
                std::lock_guard<std::mutex> trava(FMutex);
                FMensagens.push_back(atual);
            }
            Enviar(s, "250 OK: recebida");
        } else if (comando == "QUIT") {
            Enviar(s, "221 Tchau");
            return;
        } else {
            // Any other command, such as RSET or NOOP, is simply accepted.
            Enviar(s, "250 OK");
        }
    }
}
