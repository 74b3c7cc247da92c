#include "pos/rest/uServerComandas.h"

#include <strings.h>

#include <string_view>

#include <openssl/crypto.h>

#include <nlohmann/json.hpp>

#include "fiscal/base/FiscBase64.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/os/RegistroFalhas.h"
#include "pos/rest/uClienteFoiEmbora.h"
#include "pos/rest/uDMRestServer.h"
#include "pos/rest/uServidorHttp.h"
#include "pos/core/udm.h"

namespace {

constexpr const char* TipoJson = "application/json; charset=utf-8";

bool IguaisEmTempoConstante(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// A setting of rota.ini [RDW], or its default when missing or empty (not
// written back: this section is only defaulted).
std::string LeRDW(const std::string& arquivoRota, const char* chave, const char* padrao) {
    std::string valor = TIniFile(arquivoRota).ReadString("RDW", chave, "");
    return valor.empty() ? padrao : valor;
}


// The app's time-out, rota.ini [RDW] TempoDoApp in seconds (1 to 600; the
// default, or a value out of range: TempoDoAppPadrao).
std::chrono::seconds TempoDoApp(const std::string& arquivoRota) {
    const int segundos = TIniFile(arquivoRota).ReadInteger("RDW", "TempoDoApp", 0);
    if (segundos < 1 || segundos > 600) return TServerComandas::TempoDoAppPadrao;
    return std::chrono::seconds(segundos);
}

bool CaminhoValido(const std::string& caminho) {
    return !caminho.empty() && caminho[0] == '/' && caminho.find("..") == std::string::npos;
}

// The event of a path ("/eventos/teste": "teste" of the set "eventos";
// "/ExcluirPedido": of the root set), or nullptr.
const TEventoRest* EventoDoCaminho(const std::string& caminho) {
    if (!CaminhoValido(caminho)) return nullptr;
    const std::string resto = caminho.substr(1);
    const size_t barra = resto.find('/');
    if (barra == std::string::npos) return TDMRestServer::Evento("", resto);
    return TDMRestServer::Evento(resto.substr(0, barra), resto.substr(barra + 1));
}

constexpr const char* UsuarioDeFabrica = "belmor";
constexpr const char* SenhaDeFabrica = "mavelt";
// The account of the Basic pair among the passwords the server checks.
constexpr const char* ContaDoApp = "usuário do app";

// What to tell while the pair is the factory one, which anyone who has the app knows.
std::string AvisoDoPar(const std::string& usuario, const std::string& senha) {
    if (senha != SenhaDeFabrica) return "";
    return std::string("O servidor do app usa ") + (usuario == UsuarioDeFabrica ? "o usuário e a senha" : "a senha") +
           " de fábrica, que qualquer um que tenha o app conhece: defina um usuário e uma senha do bar em Usuario "
           "e Senha da seção [RDW] do rota.ini deste terminal e o mesmo par no app dos garçons, e reinicie o "
           "servidor do app.";
}

std::string Envelope(const std::string& resposta) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["parametros"]["resposta"] = resposta;
    j["resultado"] = "";
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace

TServerComandas::TServerComandas(const TDM& dm, TTentativasSenha::TRelogio relogio)
    : dm_(dm), tentativas_(std::move(relogio)) {}

TServerComandas::~TServerComandas() { Stop(); }

void TServerComandas::Start(int port) {
    if (servidor_) return;
    const std::string rota = dm_.vcam + "rota.ini";
    const std::string usuario = LeRDW(rota, "Usuario", UsuarioDeFabrica);
    const std::string senha = LeRDW(rota, "Senha", SenhaDeFabrica);
    credenciais_ = CodificarBase64(usuario + ":" + senha);
    conexoes_ = std::make_unique<TPoolConexoes>(dm_.Banco.Params, ConexoesSimultaneas + ListasSimultaneas,
                                                [this](TDbConnection& c) { dm_.ConfereVersao(c); });
    TServidorHttp::TTratadores tratadores{
        [this](const TCabecalhoHttp& cabecalho) { return Admite(cabecalho); },
        [this](const TRequisicaoHttp& req) { return Responde(req); },
    };
    TLimitesHttp limites;
    limites.Trabalhadores = ConexoesSimultaneas;
    limites.Construtores = ListasSimultaneas;
    limites.ConexoesPorEndereco = static_cast<size_t>(dm_.rota.vConexoesPorEnderecoRDW);
    tempoDoApp_ = TempoDoApp(rota);
    try {
        servidor_ = std::make_unique<TServidorHttp>(port, std::move(tratadores), limites);
    } catch (const std::exception&) {
        conexoes_.reset();
        throw Exception("Não foi possível iniciar o servidor REST: a porta " + std::to_string(port) +
                        " está em uso ou não pode ser aberta.");
    }
    porta_ = servidor_->Porta();
    aviso_ = AvisoDoPar(usuario, senha);
    if (!aviso_.empty()) RegistraFalha("Servidor REST", aviso_);
}

void TServerComandas::Stop() {
    aviso_.clear();
    servidor_.reset();
    conexoes_.reset();
}

bool TServerComandas::Autorizado(const std::string& autorizacao) const {
    constexpr std::string_view esquema = "Basic ";  // the scheme's name is case-insensitive
    if (autorizacao.size() < esquema.size() || strncasecmp(autorizacao.c_str(), esquema.data(), esquema.size()) != 0)
        return false;
    // Base64 writes each pair one way only (padded, its last bits zero): the
    // pair is compared as written, with nothing to decode.
    return IguaisEmTempoConstante(std::string_view(autorizacao).substr(esquema.size()), credenciais_);
}

std::optional<TRespostaHttp> TServerComandas::RecusaCredenciais(const TCabecalhoHttp& cabecalho) const {
    const auto naoAutorizado = [] {
        TRespostaHttp recusa = TRespostaHttp::Texto(401, "Não autorizado");
        recusa.Cabecalhos.emplace_back("WWW-Authenticate", "Basic realm=\"ServerComandas\", charset=\"UTF-8\"");
        return recusa;
    };
    // A request without credentials guesses nothing.
    if (cabecalho.Autorizacao.empty()) return naoAutorizado();
    auto tentativa = tentativas_.Tenta(cabecalho.Endereco, ContaDoApp);
    if (!tentativa) {
        TRespostaHttp recusa = TRespostaHttp::Texto(429, TTentativasSenha::Recusa(tentativa.Espera()));
        recusa.Cabecalhos.emplace_back("Retry-After", std::to_string(tentativa.Espera().count()));
        return recusa;
    }
    if (!Autorizado(cabecalho.Autorizacao)) {
        tentativa.Errada();
        return naoAutorizado();
    }
    tentativa.Certa();
    return std::nullopt;
}

TAdmissao TServerComandas::Admite(const TCabecalhoHttp& cabecalho) const {
    if (auto recusa = RecusaCredenciais(cabecalho)) return {std::move(*recusa)};
    if (cabecalho.Metodo != "GET" && cabecalho.Metodo != "POST") {
        TRespostaHttp recusa = TRespostaHttp::Texto(405, "Método não permitido");
        recusa.Cabecalhos.emplace_back("Allow", "GET, POST");
        return {std::move(recusa)};
    }
    const TEventoRest* evento = EventoDoCaminho(cabecalho.Caminho);
    // The large replies (the lists with photos) are shared.
    return {std::nullopt, evento && evento->SemBanco, evento && evento->Corpo};
}

TRespostaHttp TServerComandas::Responde(const TRequisicaoHttp& req) const {
    if (!CaminhoValido(req.Caminho)) return TRespostaHttp::Texto(400, "Caminho inválido");
    const TEventoRest* evento = EventoDoCaminho(req.Caminho);
    if (!evento) return TRespostaHttp::Texto(404, "Evento não encontrado");
    if (evento->SoPost && req.Metodo != "POST") return TRespostaHttp::Texto(405, "Método não permitido");

    if (evento->Grava) return RespondeGravacao(*evento, req);
    if (evento->SemBanco) return Resposta(*evento, TCorpoHttp(evento->SemBanco(req.Campos)));
    return Resposta(*evento, TDMRestServer(*conexoes_, esperas_, req.ClienteEspera, {&tentativas_, req.Endereco})
                                 .Atende(*evento, req.Campos));
}

TRespostaHttp TServerComandas::RespondeGravacao(const TEventoRest& evento, const TRequisicaoHttp& req) const {
    // The app gives up on its reply at its time-out: its phone is gone by
    // then, whatever its connection shows (a quiet Wi-Fi shows nothing).
    const auto prazo = req.Chegada + tempoDoApp_;
    const std::function<bool()> clienteEspera = [&req, prazo] {
        return (!req.ClienteEspera || req.ClienteEspera()) && std::chrono::steady_clock::now() < prazo;
    };
    TGravacoesSemResposta::TVez vez(gravacoes_, evento.Nome, req.Campos, req.Chegada, clienteEspera);
    TDMRestServer dm(*conexoes_, esperas_, clienteEspera, {&tentativas_, req.Endereco});
    if (!vez.Duvida().empty()) {
        switch (dm.Pergunta(vez.Duvida())) {
        case dbunit::TAnswer::Stored: vez.Gravada(); break;
        case dbunit::TAnswer::NotStored:
        // Another database now (restored from a copy): it does not hold the
        // unit either, and the resend stores it there.
        case dbunit::TAnswer::Unknowable: vez.NaoGravada(); break;
        case dbunit::TAnswer::Unknown: return Resposta(evento, TDMRestServer::Duvida(evento));
        }
    }
    if (const auto& reenvio = vez.Reenvio()) {
        // Its reply too is for a client that waits, and counts once its
        // phone acknowledged it: otherwise the unit stays for the next resend.
        if (!clienteEspera()) throw EClienteFoiEmbora();
        TRespostaHttp resposta = Resposta(evento, *reenvio);
        resposta.Recebimento = std::make_shared<TRecebimentoHttp>(prazo, vez.Respondida());
        return resposta;
    }
    std::string resposta = dm.Atende(evento, req.Campos).Texto();
    if (!dm.EmDuvida().empty()) {
        vez.EmDuvida(std::move(resposta), dm.EmDuvida(), TDMRestServer::Descricao(evento, req.Campos));
        return Resposta(evento, TDMRestServer::Duvida(evento));
    }
    if (!dm.Efetivou()) return Resposta(evento, std::move(resposta));
    // Asked again once the commit is back: a client gone while it was on its
    // way never reads this reply, and the request it sends again is this one.
    if (!clienteEspera()) {
        vez.SemResposta(std::move(resposta), TDMRestServer::Descricao(evento, req.Campos));
        throw EClienteFoiEmbora();
    }
    // Nor does one whose phone never acknowledges it (its Wi-Fi went quiet).
    TRespostaHttp escrita = Resposta(evento, resposta);
    escrita.Recebimento = std::make_shared<TRecebimentoHttp>(
        prazo, vez.AConfirmar(std::move(resposta), TDMRestServer::Descricao(evento, req.Campos)));
    return escrita;
}

TRespostaHttp TServerComandas::Resposta(const TEventoRest& evento, TCorpoHttp corpo) {
    switch (evento.Resposta) {
    case TEventoRest::TResposta::Envelope: return {200, TipoJson, Envelope(std::move(corpo).Texto()), {}, {}, {}};
    case TEventoRest::TResposta::Json: return {200, TipoJson, std::move(corpo), {}, {}, {}};
    case TEventoRest::TResposta::Texto: break;
    }
    return TRespostaHttp::Texto(200, std::move(corpo));
}

bool IniciaServidorRDWNaAbertura(const TDM& dm) { return dm.rota.vmodulo == "SERVIDOR" && dm.rota.vAbreRDW == "S"; }
