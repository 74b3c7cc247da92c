#include "pos/rest/uServerComandas.h"

#include <strings.h>

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/socket.h>

#include <chrono>
#include <optional>
#include <nlohmann/json.hpp>

#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "pos/rest/uDMRestServer.h"
#include "pos/core/udm.h"

namespace {

constexpr const char* TipoJson = "application/json; charset=utf-8";
constexpr const char* TipoTexto = "text/plain; charset=utf-8";

// The Base64 text decoded, or nothing when it is not Base64.
std::optional<std::string> DeBase64(const std::string& texto) {
    if (texto.empty() || texto.size() % 4 != 0) return std::nullopt;
    std::string bytes(texto.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(texto.data()), static_cast<int>(texto.size()));
    const size_t ultimo = texto.find_last_not_of('=');
    const size_t preenchimento = ultimo == std::string::npos ? texto.size() : texto.size() - ultimo - 1;
    if (n < 0 || preenchimento > 2) return std::nullopt;
    bytes.resize(static_cast<size_t>(n) - preenchimento);
    return bytes;
}

bool IguaisEmTempoConstante(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// A setting of rota.ini [RDW], or its default when missing or empty (not
// written back: this section is only defaulted).
std::string LeRDW(const std::string& arquivoRota, const char* chave, const char* padrao) {
    std::string valor = TIniFile(arquivoRota).ReadString("RDW", chave, "");
    return valor.empty() ? padrao : valor;
}

void Texto(httplib::Response& res, int status, const std::string& texto) {
    res.status = status;
    res.set_content(texto, TipoTexto);
}

// The parameters of the request: query string and form fields, already
// decoded by the HTTP layer; the first of a repeated name counts.
TParametrosRest Parametros(const httplib::Request& req) {
    TParametrosRest p;
    for (const auto& [nome, valor] : req.params) p.emplace(nome, valor);
    for (const auto& [nome, campo] : req.files) p.emplace(nome, campo.content);
    return p;
}

// "/eventos/teste" -> {"eventos", "teste"}; "/ExcluirPedido" -> {"", "ExcluirPedido"}.
std::pair<std::string, std::string> ContextoENome(const std::string& caminho) {
    const std::string resto = caminho.substr(1);
    const size_t barra = resto.find('/');
    if (barra == std::string::npos) return {"", resto};
    return {resto.substr(0, barra), resto.substr(barra + 1)};
}

// The HTTP layer's default shares the port (SO_REUSEPORT) with any other
// listener of the same user, so a port in use would go unnoticed and requests
// would be split between two programs. SO_REUSEADDR alone allows a quick
// restart and still refuses a port that something listens on.
void SoReutilizaEndereco(int socket) {
    int sim = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof(sim));
}

std::string Envelope(const std::string& resposta) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["parametros"]["resposta"] = resposta;
    j["resultado"] = "";
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace

TServerComandas::TServerComandas(const TDM& dm) : dm_(dm) {}

TServerComandas::~TServerComandas() { Stop(); }

namespace {
constexpr size_t TamanhoMaximoRequisicao = 8 * 1024 * 1024;
}

void TServerComandas::Start(int port) {
    if (ativo_) return;
    Stop();  // a listener that ended on its own
    porta_ = port;
    const std::string rota = dm_.vcam + "rota.ini";
    credenciais_ = LeRDW(rota, "Usuario", "belmor") + ":" + LeRDW(rota, "Senha", "mavelt");

    auto servidor = std::make_unique<httplib::Server>();
    // Orders are a few kilobytes: a larger body is refused (413) before it is
    // held in memory, credentials or not.
    servidor->set_payload_max_length(TamanhoMaximoRequisicao);
    // The HTTP layer takes ownership of the queue it is given.
    servidor->new_task_queue = [] { return new httplib::ThreadPool(ConexoesSimultaneas); };
    auto atende = [this](const httplib::Request& req, httplib::Response& res) { Atende(req, res); };
    const std::string todos = "/.*";
    servidor->Get(todos, atende).Post(todos, atende).Put(todos, atende);
    servidor->Delete(todos, atende).Patch(todos, atende).Options(todos, atende);
    int escuta = -1;
    servidor->set_socket_options([&escuta](int socket) {
        SoReutilizaEndereco(socket);
        escuta = socket;
    });

    const bool aberta = porta_ == 0 ? (porta_ = servidor->bind_to_any_port("0.0.0.0")) > 0
                                    : servidor->bind_to_port("0.0.0.0", porta_);
    if (!aberta)
        throw Exception("Não foi possível iniciar o servidor REST: a porta " + std::to_string(port) +
                        " está em uso ou não pode ser aberta.");
    // The HTTP layer listens with a queue of 5 connections: a few waiters
    // connecting at once would see theirs dropped and retried a second later.
    ::listen(escuta, SOMAXCONN);
    conexoes_ = std::make_unique<TPoolConexoes>(dm_.Banco.Params, ConexoesSimultaneas);
    servidor_ = std::move(servidor);
    ativo_ = true;
    escuta_ = std::thread([this] {
        servidor_->listen_after_bind();
        ativo_ = false;
    });
    // Stop must find the listener running, or it would not end it.
    while (ativo_ && !servidor_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TServerComandas::Stop() {
    if (!servidor_) return;
    servidor_->stop();
    if (escuta_.joinable()) escuta_.join();
    servidor_.reset();
    conexoes_.reset();
    ativo_ = false;
}

bool TServerComandas::Autorizado(const httplib::Request& req) const {
    const std::string cabecalho = req.get_header_value("Authorization");
    const std::string esquema = "Basic ";  // the scheme's name is case-insensitive
    if (cabecalho.size() < esquema.size() || strncasecmp(cabecalho.c_str(), esquema.c_str(), esquema.size()) != 0)
        return false;
    const auto credenciais = DeBase64(cabecalho.substr(esquema.size()));
    return credenciais && IguaisEmTempoConstante(*credenciais, credenciais_);
}

void TServerComandas::Atende(const httplib::Request& req, httplib::Response& res) const {
    try {
        Responde(req, res);
    } catch (const std::exception&) {
        // The failure's text may name the database: the app gets a plain status.
        Texto(res, 500, "Erro interno do servidor");
    }
}

void TServerComandas::Responde(const httplib::Request& req, httplib::Response& res) const {
    if (!Autorizado(req)) {
        res.set_header("WWW-Authenticate", "Basic realm=\"ServerComandas\", charset=\"UTF-8\"");
        return Texto(res, 401, "Não autorizado");
    }
    if (req.path.find("..") != std::string::npos) return Texto(res, 400, "Caminho inválido");
    const auto [contexto, nome] = ContextoENome(req.path);
    const TEventoRest* evento = TDMRestServer::Evento(contexto, nome);
    if (!evento) return Texto(res, 404, "Evento não encontrado");
    if (evento->SoPost && req.method != "POST") return Texto(res, 405, "Método não permitido");

    TDMRestServer modulo(*conexoes_);
    const std::string resposta = modulo.Atende(*evento, Parametros(req));
    switch (evento->Resposta) {
    case TEventoRest::TResposta::Envelope: res.set_content(Envelope(resposta), TipoJson); break;
    case TEventoRest::TResposta::Json: res.set_content(resposta, TipoJson); break;
    case TEventoRest::TResposta::Texto: res.set_content(resposta, TipoTexto); break;
    }
}

bool IniciaServidorRDWNaAbertura(const TDM& dm) { return dm.vmodulo == "SERVIDOR" && dm.vAbreRDW == "S"; }
