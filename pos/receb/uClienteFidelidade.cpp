/*
 * Talks to a remote loyalty server over HTTP with basic authentication through libcurl. Requisicao
 * builds a fresh handle for each call, sends to Host:Porta/Pooler/route, optionally POSTing a JSON
 * body of the SQL and typed parameters, and hands back the status and body or a transport-failure
 * text. Executa reports errors as returned text (empty on success), Consulta throws them and
 * otherwise rebuilds a TDbMemTable from the answer's "campos" and "linhas", and Conecta pings.
 * Field types travel as the names NomeDoTipo writes and TipoDoNome reads back.
 */
#include "pos/receb/uClienteFidelidade.h"

#include <curl/curl.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "platform/Exception.h"
#include "platform/db/DbMemTable.h"

namespace {

// These deleters let unique_ptr free the handle and header list on every path, including a throw.
struct TLiberaCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct TLiberaLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using TCurl = std::unique_ptr<CURL, TLiberaCurl>;

TCurl NovoCurl() {
    // The function-local static runs the global init once; if it failed, every later call throws.
    static const bool iniciado = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    TCurl c(iniciado ? curl_easy_init() : nullptr);
    if (!c) throw Exception("Não foi possível iniciar o cliente HTTP");
    curl_easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
    return c;
}

// Returning the whole byte count tells libcurl the chunk was taken; any smaller value would abort
// the transfer.
size_t Acumula(char* dados, size_t tamanho, size_t quantidade, void* destino) {
    static_cast<std::string*>(destino)->append(dados, tamanho * quantidade);
    return tamanho * quantidade;
}

// Each parameter becomes {"nome","tipo","valor"}, the value as its AsString text or JSON null when
// null.
nlohmann::json Corpo(const std::string& sql, const TParametrosFidelidade& params) {
    nlohmann::json lista = nlohmann::json::array();
    for (const auto& p : params) {
        lista.push_back({{"nome", p.nome},
                         {"tipo", TClienteFidelidade::NomeDoTipo(p.valor.Type())},
                         {"valor", p.valor.IsNull() ? nlohmann::json() : nlohmann::json(p.valor.AsString())}});
    }
    return {{"sql", sql}, {"params", lista}};
}

// The server's error text of an answer; a refused login or a broken answer
// gives a text of its own (never the credentials).
std::string ErroDaResposta(long status, const std::string& corpo, nlohmann::json* resposta) {
    // A 401 is answered before parsing, so its body is never read.
    if (status == 401) return "Servidor de fidelidade recusou o usuário";
    // Parsing without exceptions: malformed JSON yields a discarded value instead of throwing.
    nlohmann::json j = nlohmann::json::parse(corpo, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("erro") || !j["erro"].is_string())
        return "Resposta inválida do servidor de fidelidade (HTTP " + std::to_string(status) + ")";
    std::string erro = j["erro"].get<std::string>();
    // An empty "erro" with HTTP 200 is success; an empty "erro" with, say, 500 becomes
    // "...respondeu HTTP 500".
    if (erro.empty() && status != 200) erro = "Servidor de fidelidade respondeu HTTP " + std::to_string(status);
    if (resposta) *resposta = std::move(j);
    return erro;
}

TDbValue ValorDoJson(const nlohmann::json& v, TFieldType tipo, int escala) {
    if (v.is_null()) return TDbValue::Null(tipo, escala);
    // Non-string values are converted from their JSON text; a number 12.5 becomes "12.5" before
    // ConvertTo.
    const std::string texto = v.is_string() ? v.get<std::string>() : v.dump();
    return TDbValue(texto).ConvertTo(tipo, escala);
}

void PreencheTabela(const nlohmann::json& resposta, TDbMemTable& destino) {
    const nlohmann::json& campos = resposta.at("campos");
    const nlohmann::json& linhas = resposta.at("linhas");
    // The old structure and rows are dropped first, so a later invalid row leaves a table with
    // only the rows posted before it.
    destino.Close();
    destino.ClearFieldDefs();
    std::vector<std::pair<TFieldType, int>> tipos;
    for (const auto& c : campos) {
        // A field without "tipo" is read as text; missing "tamanho" and "escala" default to 0.
        const TFieldType tipo = TClienteFidelidade::TipoDoNome(c.value("tipo", "texto"));
        const int escala = c.value("escala", 0);
        destino.AddFieldDef(c.at("nome").get<std::string>(), tipo, c.value("tamanho", 0), escala);
        tipos.emplace_back(tipo, escala);
    }
    destino.Open();
    for (const auto& linha : linhas) {
        // Each row must be an array holding exactly one value per declared field.
        if (!linha.is_array() || linha.size() != tipos.size())
            throw Exception("Resposta inválida do servidor de fidelidade");
        destino.Append();
        for (size_t i = 0; i < tipos.size(); ++i)
            destino.Fields(i).SetValue(ValorDoJson(linha[i], tipos[i].first, tipos[i].second));
        destino.Post();
    }
    destino.First();
}

} // namespace

std::string TClienteFidelidade::Url(const std::string& rota) const {
    return "http://" + Host + ":" + std::to_string(Porta) + "/" + Pooler + "/" + rota;
}

TClienteFidelidade::TResposta TClienteFidelidade::Requisicao(const std::string& rota, const std::string* corpo) const {
    TCurl c = NovoCurl();
    TResposta r;
    // Starting empty lets the failure text fall back to curl_easy_strerror when libcurl wrote
    // nothing.
    char erro[CURL_ERROR_SIZE] = "";
    const std::string url = Url(rota);
    curl_easy_setopt(c.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(c.get(), CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(c.get(), CURLOPT_USERNAME, Login.c_str());
    curl_easy_setopt(c.get(), CURLOPT_PASSWORD, Senha.c_str());
    curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT_MS, TempoConexaoMs);
    curl_easy_setopt(c.get(), CURLOPT_TIMEOUT_MS, TempoRequisicaoMs);
    // An empty string makes libcurl offer every encoding it supports.
    curl_easy_setopt(c.get(), CURLOPT_ACCEPT_ENCODING, "");  // compressed answers
    curl_easy_setopt(c.get(), CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, Acumula);
    curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &r.corpo);
    // The header list must outlive curl_easy_perform, hence its scope covers the whole call.
    std::unique_ptr<curl_slist, TLiberaLista> cabecalhos;
    // With a body the request is a POST; without one it is a GET.
    if (corpo) {
        cabecalhos.reset(curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8"));
        curl_easy_setopt(c.get(), CURLOPT_HTTPHEADER, cabecalhos.get());
        curl_easy_setopt(c.get(), CURLOPT_POSTFIELDS, corpo->c_str());
        // The explicit size keeps libcurl from measuring the body with strlen; the body is not
        // copied, so corpo must stay alive through perform.
        curl_easy_setopt(c.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(corpo->size()));
    }
    const CURLcode codigo = curl_easy_perform(c.get());
    if (codigo != CURLE_OK) {
        r.falha = "Servidor de fidelidade inacessível: " + std::string(*erro ? erro : curl_easy_strerror(codigo));
        return r;
    }
    // HTTP error statuses are not failures here; callers judge the status.
    curl_easy_getinfo(c.get(), CURLINFO_RESPONSE_CODE, &r.status);
    return r;
}

bool TClienteFidelidade::Conecta() const {
    const TResposta r = Requisicao("Ping", nullptr);
    return r.falha.empty() && r.status == 200;
}

std::string TClienteFidelidade::Executa(const std::string& sql, const TParametrosFidelidade& params) const {
    const std::string corpo = Corpo(sql, params).dump();
    const TResposta r = Requisicao("ExecuteCommand", &corpo);
    // Transport failures are returned as text here, while Consulta throws them.
    if (!r.falha.empty()) return r.falha;
    return ErroDaResposta(r.status, r.corpo, nullptr);
}

void TClienteFidelidade::Consulta(const std::string& sql, const TParametrosFidelidade& params,
                                  TDbMemTable& destino) const {
    const std::string corpo = Corpo(sql, params).dump();
    const TResposta r = Requisicao("OpenQuery", &corpo);
    if (!r.falha.empty()) throw Exception(r.falha);
    nlohmann::json resposta;
    const std::string erro = ErroDaResposta(r.status, r.corpo, &resposta);
    if (!erro.empty()) throw Exception(erro);
    try {
        PreencheTabela(resposta, destino);
    } catch (const nlohmann::json::exception&) {
        throw Exception("Resposta inválida do servidor de fidelidade");
    }
}

// SmallInt, Integer and Int64 all travel as "inteiro" and come back as Int64, so a round trip can
// widen a field; types not listed travel as "texto".
std::string TClienteFidelidade::NomeDoTipo(TFieldType tipo) {
    switch (tipo) {
    case TFieldType::SmallInt:
    case TFieldType::Integer:
    case TFieldType::Int64:
        return "inteiro";
    case TFieldType::Numeric:
    case TFieldType::Double:
        return "decimal";
    case TFieldType::Date:
        return "data";
    case TFieldType::Time:
        return "hora";
    case TFieldType::Timestamp:
        return "datahora";
    default:
        return "texto";
    }
}

TFieldType TClienteFidelidade::TipoDoNome(const std::string& nome) {
    if (nome == "inteiro") return TFieldType::Int64;
    if (nome == "decimal") return TFieldType::Numeric;
    if (nome == "data") return TFieldType::Date;
    if (nome == "hora") return TFieldType::Time;
    if (nome == "datahora") return TFieldType::Timestamp;
    return TFieldType::String;
}

bool ConectaEndereco(const std::string& endereco, long tempoMs) {
    // An empty address returns false without creating a handle.
    if (endereco.empty()) return false;
    TCurl c = NovoCurl();
    curl_easy_setopt(c.get(), CURLOPT_URL, endereco.c_str());
    // Only the connection is made, no request is sent; both timeouts share the one bound.
    curl_easy_setopt(c.get(), CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT_MS, tempoMs);
    curl_easy_setopt(c.get(), CURLOPT_TIMEOUT_MS, tempoMs);
    return curl_easy_perform(c.get()) == CURLE_OK;
}
