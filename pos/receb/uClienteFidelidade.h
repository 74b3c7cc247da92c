#pragma once
// Client of the loyalty server's remote SQL, JSON over HTTP (libcurl), with
// HTTP Basic authentication. Every statement goes with its parameters
// apart: the server binds them, so no typed text is ever joined into SQL.
//
//   GET  /<pooler>/Ping            -> {"erro": ""}
//   POST /<pooler>/ExecuteCommand  {"sql": ..., "params": [...]} -> {"erro": ""}
//   POST /<pooler>/OpenQuery       {"sql": ..., "params": [...]}
//        -> {"erro": "", "campos": [{"nome", "tipo", "tamanho", "escala"}],
//            "linhas": [[valor, ...], ...]}
// A parameter is {"nome", "tipo", "valor"}; types are "texto", "inteiro",
// "decimal", "data", "hora", "datahora"; values travel as text in the
// database layer's plain form ("12.50", "2024-05-31") or null.
#include <string>
#include <vector>

#include "platform/db/DbValue.h"

class TDbMemTable;

struct TParametroFidelidade {
    std::string nome;
    TDbValue valor;
};
using TParametrosFidelidade = std::vector<TParametroFidelidade>;

class TClienteFidelidade {
public:
    // The data pooler the statements are addressed to.
    static constexpr const char* Pooler = "TServerMethodDM.RESTDWPoolerDB1";

    std::string Host;
    int Porta = 82;
    std::string Login;
    std::string Senha;  // a secret: never logged nor put in a message
    long TempoConexaoMs = 3000;
    long TempoRequisicaoMs = 10000;

    // Whether the server answers the probe with the credentials given.
    bool Conecta() const;
    // Runs a statement; the server's error text, empty on success. A failed
    // exchange (no answer, refused login) comes back as an error text too.
    std::string Executa(const std::string& sql, const TParametrosFidelidade& params) const;
    // Runs a query and puts its rows into `destino` (closed, redefined and
    // opened); raises Exception when the exchange or the query fails.
    void Consulta(const std::string& sql, const TParametrosFidelidade& params, TDbMemTable& destino) const;

    // The wire names of the field types, both ways ("texto" for unknown names).
    static std::string NomeDoTipo(TFieldType tipo);
    static TFieldType TipoDoNome(const std::string& nome);

private:
    struct TResposta {
        long status = 0;
        std::string corpo;
        std::string falha;  // libcurl's error, empty when an answer came
    };
    TResposta Requisicao(const std::string& rota, const std::string* corpo) const;
    std::string Url(const std::string& rota) const;
};

// Whether a connection to `endereco` (a URL, or host[:port]) can be made
// within the time-out: the internet check of the loyalty feature.
bool ConectaEndereco(const std::string& endereco, long tempoMs);
