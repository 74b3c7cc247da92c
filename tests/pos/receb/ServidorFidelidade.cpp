#include "tests/pos/receb/ServidorFidelidade.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <chrono>

#include "platform/Exception.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "pos/receb/uClienteFidelidade.h"

using json = nlohmann::json;

namespace {

std::string Base64(const std::string& texto) {
    // EVP_EncodeBlock writes 4 characters per 3 input bytes, padded, plus a terminating NUL: 5
    // bytes need 4*((5+2)/3)+1 = 9, it returns 8, and the resize drops the NUL.
    std::string saida(4 * ((texto.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                                  reinterpret_cast<const unsigned char*>(texto.data()), static_cast<int>(texto.size()));
    saida.resize(n);
    return saida;
}

const char* const Tabelas[] = {
    "create table grupos (codigo integer not null primary key)",
    "create table empresas (codigo integer not null primary key, visitas integer)",
    "create table cartoes (codigo varchar(15) not null primary key, nome varchar(100), cpf varchar(11), "
    "rg varchar(15), cep varchar(8), endereco varchar(100), cidade varchar(100), bairro varchar(100), uf char(2), "
    "tel_celular varchar(11), pontos integer, vpontos numeric(15,2), visitas integer, credito numeric(15,2), "
    "saldo numeric(15,2), empresa integer, grupo integer)",
    "create table consumo (cartao varchar(15), empresa integer, valor numeric(15,2), data date default current_date)",
    "create table resgate (cartao varchar(15), empresa integer, vpontos numeric(15,2), "
    "data date default current_date)",
};

void Vincula(TDbQuery& q, const json& params) {
    for (const auto& p : params) {
        // Each parameter is an object with "nome", "tipo" and "valor"; a missing key throws, which
        // Atende reports as "erro".
        const TFieldType tipo = TClienteFidelidade::TipoDoNome(p.at("tipo").get<std::string>());
        const json& v = p.at("valor");
        q.ParamByName(p.at("nome").get<std::string>())
            .SetValue(v.is_null() ? TDbValue() : TDbValue(v.get<std::string>()).ConvertTo(tipo, 4));
    }
}

} // namespace

ServidorFidelidade::ServidorFidelidade(std::string login, std::string senha)
    : autorizacao_("Basic " + Base64(login + ":" + senha)) {
    conexao_ = banco_.Connect();
    {
        TDbTransaction t(*conexao_);
        TDbQuery q(*conexao_, &t);
        for (const char* sql : Tabelas) {
            q.SetSQL(sql);
            q.ExecSQL();
            // Commits after each statement, so each table is committed before the next statement
            // runs.
            t.Commit();
        }
    }
    http_ = std::make_unique<httplib::Server>();
    const std::string prefixo = std::string("/") + TClienteFidelidade::Pooler + "/";
    // Builds one handler per route, capturing the route name by value.
    auto trata = [this](const std::string& rota) {
        return [this, rota](const httplib::Request& req, httplib::Response& res) {
            TRequisicao r;
            r.rota = rota;
            // Exact comparison: a missing header yields an empty string, which never matches a
            // value starting with "Basic ".
            r.autorizado = req.get_header_value("Authorization") == autorizacao_;
            // A malformed body parses without throwing into a non-object, so the request is
            // recorded with an empty sql.
            json corpo = req.body.empty() ? json::object() : json::parse(req.body, nullptr, false);
            if (corpo.is_object()) {
                r.sql = corpo.value("sql", "");
                r.params = corpo.value("params", json::array());
            }
            {
                std::lock_guard<std::mutex> trava(mutex_);
                // Recorded before the authorization check, so refused requests also show in
                // Requisicoes.
                requisicoes_.push_back(r);
            }
            if (!r.autorizado) {
                res.status = 401;
                return;
            }
            res.set_content(Atende(rota, corpo).dump(), "application/json");
        };
    };
    http_->Get(prefixo + "Ping", trata("Ping"));
    http_->Post(prefixo + "ExecuteCommand", trata("ExecuteCommand"));
    http_->Post(prefixo + "OpenQuery", trata("OpenQuery"));
    // Binds to whatever port is free; the constructor then waits until the listener runs, so tests
    // may connect as soon as it returns.
    porta_ = http_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    while (!http_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ServidorFidelidade::~ServidorFidelidade() {
    http_->stop();
    thread_.join();
}

json ServidorFidelidade::Atende(const std::string& rota, const json& corpo) {
    if (rota == "Ping") return {{"erro", ""}};
    // Only authorized requests reach here, so the copy handed to the refusal rule is marked
    // authorized.
    TRequisicao r{rota, corpo.value("sql", ""), corpo.value("params", json::array()), true};
    // Held for the whole statement, this serializes requests with each other and with Executa and
    // Valor on the one connection.
    std::lock_guard<std::mutex> trava(mutex_);
    if (recusa_) {
        std::string erro = recusa_(r);
        if (!erro.empty()) return {{"erro", erro}};
    }
    TDbTransaction t(*conexao_);
    TDbQuery q(*conexao_, &t);
    try {
        q.SetSQL(r.sql);
        Vincula(q, r.params);
        if (rota == "ExecuteCommand") {
            q.ExecSQL();
            t.Commit();
            return {{"erro", ""}};
        }
        q.Open();
        json campos = json::array(), linhas = json::array();
        for (const auto& d : q.FieldDefs())
            campos.push_back({{"nome", d.Name}, {"tipo", TClienteFidelidade::NomeDoTipo(d.Type)},
                              {"tamanho", d.Size}, {"escala", d.Scale}});
        // Each row is an array of text or null, in the same order as "campos".
        for (q.First(); !q.Eof(); q.Next()) {
            json linha = json::array();
            for (size_t i = 0; i < q.FieldCount(); ++i)
                linha.push_back(q.Fields(i).IsNull() ? json() : json(q.Fields(i).AsString()));
            linhas.push_back(linha);
        }
        return {{"erro", ""}, {"campos", campos}, {"linhas", linhas}};
    } catch (const std::exception& e) {
        // Errors from binding, conversion or SQL come back as the "erro" text, not as an HTTP
        // failure status.
        return {{"erro", e.what()}};
    }
}

std::vector<ServidorFidelidade::TRequisicao> ServidorFidelidade::Requisicoes() const {
    std::lock_guard<std::mutex> trava(mutex_);
    return requisicoes_;
}

std::vector<ServidorFidelidade::TRequisicao> ServidorFidelidade::Comandos() const {
    std::vector<TRequisicao> r;
    // Filters a copy taken under the mutex, so the lock is not held while filtering.
    for (const auto& q : Requisicoes())
        if (q.rota == "ExecuteCommand") r.push_back(q);
    return r;
}

void ServidorFidelidade::Limpa() {
    std::lock_guard<std::mutex> trava(mutex_);
    requisicoes_.clear();
}

void ServidorFidelidade::Recusa(std::function<std::string(const TRequisicao&)> regra) {
    std::lock_guard<std::mutex> trava(mutex_);
    recusa_ = std::move(regra);
}

void ServidorFidelidade::Executa(const std::string& sql) {
    std::lock_guard<std::mutex> trava(mutex_);
    TDbTransaction t(*conexao_);
    TDbQuery q(*conexao_, &t);
    q.SetSQL(sql);
    q.ExecSQL();
    t.Commit();
}

std::string ServidorFidelidade::Valor(const std::string& sql) {
    std::lock_guard<std::mutex> trava(mutex_);
    TDbTransaction t(*conexao_);
    TDbQuery q(*conexao_, &t);
    q.SetSQL(sql);
    q.Open();
    // An empty result and a first column holding empty text both give "".
    return q.IsEmpty() ? "" : q.Fields(0).AsString();
}
