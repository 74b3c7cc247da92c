#pragma once
// ServerComandas: the REST server of the waiters' app on the server terminal.
// It listens on all interfaces on the port given at every start (the main
// window gives TDM.vPortaRDW),
// serves each connection on a worker thread, checks HTTP Basic
// authentication on every request (credentials from rota.ini [RDW]
// Usuario/Senha, defaults "belmor"/"mavelt"), refuses paths with "..", and
// hands the request to its event on a TDMRestServer made for that request
// (with a connection of its own while it lasts, kept open between requests)
// (paths: "/<event>" for DWEventos, "/eventos/<event>" for DWEventosFlutter).
// Parameters come from the query string and the form fields, decoded once.
//
// Start and Stop belong to the main thread; TDM is read only there (at
// Start), never by the request threads.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "pos/rest/uPoolConexoes.h"
#include "pos/core/uServidorRest.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

class TDM;

class TServerComandas : public TServidorRest {
public:
    explicit TServerComandas(const TDM& dm);
    ~TServerComandas() override;  // stops the server
    TServerComandas(const TServerComandas&) = delete;
    TServerComandas& operator=(const TServerComandas&) = delete;

    // Takes the connection settings and the credentials, opens the port and
    // starts listening. A port that cannot be opened (in use) raises
    // Exception and leaves the server stopped. Port 0 takes any free port.
    // Nothing when running.
    void Start(int port) override;
    // Closes the port and waits for the connections being served to end.
    void Stop() override;
    bool Active() const override { return ativo_; }
    // The port of the last start (the one taken when 0 was given).
    int Port() const override { return porta_; }

    // Workers serving connections at the same time.
    static constexpr int ConexoesSimultaneas = 32;

private:
    void Atende(const httplib::Request& req, httplib::Response& res) const;
    bool Autorizado(const httplib::Request& req) const;
    void Responde(const httplib::Request& req, httplib::Response& res) const;

    const TDM& dm_;
    std::unique_ptr<TPoolConexoes> conexoes_;
    std::string credenciais_;  // "usuario:senha", a secret: never logged nor sent
    int porta_ = 0;
    std::unique_ptr<httplib::Server> servidor_;
    std::thread escuta_;
    std::atomic<bool> ativo_{false};
};

// Whether the first showing of the main window, with a register open, starts
// the REST server: on the server terminal (MODULO "SERVIDOR") with RDW Abre "S".
bool IniciaServidorRDWNaAbertura(const TDM& dm);
