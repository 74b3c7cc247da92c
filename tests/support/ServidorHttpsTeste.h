#pragma once
// An HTTPS server on 127.0.0.1 for the tests (cpp-httplib's SSL server):
// TLS 1.2 or newer, a free port, and, when a client authority is given, a
// client certificate that chains to it is required. Handlers are cpp-httplib
// handlers; the helpers below give them the client certificate, a wait that
// ends when the server stops, and an answer cut in the middle.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct TOpcoesServidorHttps {
    std::string Certificado;  // PEM of the server certificate (and chain)
    std::string Chave;        // PEM of its key
    std::string CaClientes;   // PEM of the authorities of client certificates; empty: none asked
};

class TServidorHttpsTeste {
public:
    explicit TServidorHttpsTeste(const TOpcoesServidorHttps& opcoes);
    ~TServidorHttpsTeste();
    TServidorHttpsTeste(const TServidorHttpsTeste&) = delete;
    TServidorHttpsTeste& operator=(const TServidorHttpsTeste&) = delete;

    // Handlers are added before Iniciar.
    httplib::Server& Http() { return FServidor; }
    // Binds a free port of 127.0.0.1 and serves on a thread of its own.
    void Iniciar();
    void Parar();
    int Porta() const { return FPorta; }
    // "https://" + host + ":" + port + path.
    std::string Url(const std::string& caminho, const std::string& host = "127.0.0.1") const;

    // Waits in a handler; returns early (false) when the server stops.
    bool Esperar(std::chrono::milliseconds tempo);

    // The subject of the request's client certificate as one line; empty without one.
    static std::string SujeitoCliente(const httplib::Request& req);
    // The DER bytes of the request's client certificate; empty without one.
    static std::string CertificadoCliente(const httplib::Request& req);
    // Announces `total` bytes of body, sends `parte` and closes the connection.
    static void CortarResposta(httplib::Response& res, const std::string& parte, size_t total);

private:
    httplib::SSLServer FServidor;
    std::thread FThread;
    int FPorta = 0;
    std::mutex FTrava;
    std::condition_variable FParou;
    bool FParando = false;
};
