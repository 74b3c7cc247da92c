#pragma once
// A loyalty server on 127.0.0.1 for the tests: it speaks the remote-SQL
// protocol of TClienteFidelidade (Basic authentication, statements with
// their parameters bound) over a database of its own holding the remote
// tables (cartoes, empresas, grupos, consumo, resgate), and records every
// request it receives.
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/DbConnection.h"
#include "tests/support/TempDatabase.h"

namespace httplib {
class Server;
}

class ServidorFidelidade {
public:
    struct TRequisicao {
        std::string rota;          // "Ping", "ExecuteCommand", "OpenQuery"
        std::string sql;
        nlohmann::json params;     // as sent
        bool autorizado = false;
    };

    ServidorFidelidade(std::string login, std::string senha);
    ~ServidorFidelidade();

    int Porta() const { return porta_; }
    // Requests received so far (a copy).
    std::vector<TRequisicao> Requisicoes() const;
    // Only the statements (ExecuteCommand).
    std::vector<TRequisicao> Comandos() const;
    void Limpa();
    // An error text for a statement the server shall refuse ("" accepts).
    void Recusa(std::function<std::string(const TRequisicao&)> regra);

    // Runs SQL on the remote database directly (set-up and checks).
    void Executa(const std::string& sql);
    // The first column of the first row as text ("" when none).
    std::string Valor(const std::string& sql);

private:
    nlohmann::json Atende(const std::string& rota, const nlohmann::json& corpo);

    TempDatabase banco_;
    std::unique_ptr<TDbConnection> conexao_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    int porta_ = 0;
    std::string autorizacao_;
    mutable std::mutex mutex_;
    std::vector<TRequisicao> requisicoes_;
    std::function<std::string(const TRequisicao&)> recusa_;
};
