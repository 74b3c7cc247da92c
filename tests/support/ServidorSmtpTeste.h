#pragma once
// A minimal SMTP server on 127.0.0.1 for tests: it accepts every command
// (EHLO, MAIL, RCPT, DATA, QUIT, RSET, NOOP) with a success code and keeps
// each message's envelope and data; with ExigirLogin it asks for a login
// first, as a submission server does. One connection at a time, on a thread of
// its own; stopped and joined by the destructor.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TServidorSmtpTeste {
public:
    struct TMensagem {
        std::string de;
        std::vector<std::string> para;
        std::string dados;  // as received, without the closing "."
    };

    // Listens on a free port of 127.0.0.1; `recusarDados` answers DATA with
    // 554, and so do the first `recusarPrimeiros` DATA commands.
    explicit TServidorSmtpTeste(bool recusarDados = false, int recusarPrimeiros = 0);
    ~TServidorSmtpTeste();
    TServidorSmtpTeste(const TServidorSmtpTeste&) = delete;
    TServidorSmtpTeste& operator=(const TServidorSmtpTeste&) = delete;

    int Porta() const { return FPorta; }
    // From now on the server offers AUTH PLAIN and LOGIN and takes mail
    // only after a login with this user and password (535 otherwise).
    void ExigirLogin(const std::string& usuario, const std::string& senha);
    // Logins refused.
    int LoginsRecusados() const { return FLoginsRecusados; }
    std::vector<TMensagem> Mensagens() const;
    // DATA commands received, refused ones included.
    int Tentativas() const { return FTentativas; }

private:
    void Rodar();
    void Atender(int conexao);
    bool Autenticar(int conexao, std::string& buffer, const std::string& linha);

    int FSocket = -1;
    int FPorta = 0;
    bool FRecusarDados;
    int FRecusarPrimeiros;
    std::atomic<int> FTentativas{0};
    std::atomic<int> FLoginsRecusados{0};
    std::string FUsuario, FSenha;  // under FMutex; empty: no login asked
    std::atomic<bool> FParar{false};
    mutable std::mutex FMutex;
    std::vector<TMensagem> FMensagens;
    std::thread FThread;
};
