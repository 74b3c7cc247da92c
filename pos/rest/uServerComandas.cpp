#include "pos/rest/uServerComandas.h"

#include <strings.h>

#include <string_view>

#include <openssl/crypto.h>

#include <nlohmann/json.hpp>

#include "fiscal/base/FiscBase64.h"
#include "platform/Exception.h"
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

// The Base64 text of an Authorization field of the Basic scheme (its name
// case-insensitive) whose pair has a password ("usuario:senha" with a
// password, written as Base64 writes it); nothing for any other field (none,
// another scheme, text that is not Base64, no password), which guesses nothing.
std::optional<std::string_view> ParComSenha(std::string_view autorizacao) {
    constexpr std::string_view esquema = "Basic ";
    if (autorizacao.size() < esquema.size() || strncasecmp(autorizacao.data(), esquema.data(), esquema.size()) != 0)
        return std::nullopt;
    const std::string_view texto = autorizacao.substr(esquema.size());
    const std::optional<std::string> par = LerBase64(texto);
    if (!par) return std::nullopt;
    const size_t doisPontos = par->find(':');
    if (doisPontos == std::string::npos || doisPontos + 1 == par->size()) return std::nullopt;
    return texto;
}

// The account of the Basic pair among the passwords the server checks.
constexpr const char* ContaDoApp = "usuário do app";

// Where the manager sees the pair.
constexpr const char* OndeVerOPar =
    "veja-os em Configurações, Empresa, página Comanda Mobile (botão Mostrar) e digite-os no app de cada aparelho";

std::string Envelope(const std::string& resposta) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["parametros"]["resposta"] = resposta;
    j["resultado"] = "";
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace

TServerComandas::TServerComandas(const TDM& dm, TTentativasSenha::TRelogio relogio, size_t entradas)
    : dm_(dm), tentativas_(relogio, entradas), relogio_(relogio) {}

TServerComandas::~TServerComandas() { Stop(); }

void TServerComandas::Start(int port) {
    if (servidor_) return;
    parando_ = false;
    rota_ = dm_.vcam + "rota.ini";
    terminal_ = dm_.rota.vTerminal;
    TParDoApp::TOrigem origem{};
    const TParDoApp par = TParDoApp::Garante(rota_, origem);
    credenciais_ = par.Basic();
    parForte_ = par.Forte();
    if (!parForte_)
        RegistraFalha("Servidor REST",
                      "usuário e senha do app dos garçons em " + rota_ +
                          " [RDW] fracos: a senha tem menos de " + std::to_string(TParDoApp::TamanhoDaSenha) +
                          " caracteres, repete caracteres ou mistura poucos tipos (minúsculas, maiúsculas, dígitos, "
                          "outros), e as senhas erradas de muitos endereços fazem esperar também os aparelhos novos; "
                          "para um par forte, apague [RDW] Senha e inicie o servidor REST de novo, que gera um");
    if (origem != TParDoApp::TOrigem::Guardado)
        RegistraFalha("Servidor REST",
                      std::string("usuário e senha do app dos garçons gerados para esta instalação em ") + rota_ +
                          " [RDW] Usuario e Senha" +
                          (origem == TParDoApp::TOrigem::TrocouOFabrica ? ", no lugar do par de fábrica, agora recusado"
                                                                         : "") +
                          ": " + OndeVerOPar);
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
    tempoDoApp_ = TempoDoApp(rota_);
    recibos_ = std::make_shared<TRecibosApp>(dm_.Banco.Params, [this](TDbConnection& c) { dm_.ConfereVersao(c); },
                                             dm_.vcam + "recibos-do-app.pendentes");
    try {
        servidor_ = std::make_unique<TServidorHttp>(port, std::move(tratadores), limites);
    } catch (const std::exception&) {
        recibos_.reset();
        conexoes_.reset();
        throw Exception("Não foi possível iniciar o servidor REST: a porta " + std::to_string(port) +
                        " está em uso ou não pode ser aberta.");
    }
    porta_ = servidor_->Porta();
}

size_t TServerComandas::Conexoes() const { return servidor_ ? servidor_->Conexoes() : 0; }

std::string TServerComandas::Aviso() const {
    if (!servidor_ || TParDoApp::Visto(rota_)) return "";
    // Short: the status line has little room (the whole story, the factory
    // pair replaced too, is in pdv.log).
    return "Senha do app: Configurações > Empresa > Comanda Mobile";
}

void TServerComandas::Stop() {
    // The replies still watched are told as the server stops; what their
    // phones acknowledged is written before the connections go.
    parando_ = true;
    servidor_.reset();
    recibos_.reset();
    conexoes_.reset();
}

std::optional<TRespostaHttp> TServerComandas::RecusaCredenciais(const TCabecalhoHttp& cabecalho) const {
    const auto naoAutorizado = [] {
        TRespostaHttp recusa = TRespostaHttp::Texto(401, "Não autorizado");
        recusa.Cabecalhos.emplace_back("WWW-Authenticate", "Basic realm=\"ServerComandas\", charset=\"UTF-8\"");
        return recusa;
    };
    const auto espera = [](const TTentativasSenha::TTentativa& tentativa) {
        TRespostaHttp recusa = TRespostaHttp::Texto(429, TTentativasSenha::Recusa(tentativa.Espera()));
        recusa.Cabecalhos.emplace_back("Retry-After", std::to_string(tentativa.Espera().count()));
        return recusa;
    };
    // A request without a password guesses nothing: none is counted. Nor
    // does one with the factory pair, which anyone who has the app knows: it
    // is a phone still to be given the installation's pair.
    const std::optional<std::string_view> par = ParComSenha(cabecalho.Autorizacao);
    if (!par) return naoAutorizado();
    static const std::string fabrica = TParDoApp::BasicDeFabrica();
    if (*par == fabrica) {
        RegistraParDeFabrica(cabecalho.Endereco);
        return naoAutorizado();
    }
    // Base64 writes each pair one way only (padded, its last bits zero): the
    // pair is compared as written.
    if (parForte_) {
        // Nobody guesses it at any rate: the right pair is served whatever
        // its address or others sent before; a wrong one waits by its
        // address's run alone.
        if (IguaisEmTempoConstante(*par, credenciais_)) return std::nullopt;
        auto tentativa = tentativas_.Tenta(cabecalho.Endereco, ContaDoApp, TTentativasSenha::TJulgamento::PorEndereco);
        if (!tentativa) return espera(tentativa);
        tentativa.Errada();
        return naoAutorizado();
    }
    // A pair weaker than a generated one is judged as a person's password:
    // an address that must wait is not checked at all.
    auto tentativa = tentativas_.Tenta(cabecalho.Endereco, ContaDoApp);
    if (!tentativa) return espera(tentativa);
    if (!IguaisEmTempoConstante(*par, credenciais_)) {
        tentativa.Errada();
        return naoAutorizado();
    }
    tentativa.Certa();
    return std::nullopt;
}

void TServerComandas::RegistraParDeFabrica(const std::string& endereco) const {
    std::string linha;
    {
        const std::lock_guard<std::mutex> trava(fabrica_.Mutex);
        if (fabrica_.Enderecos.Procura(endereco)) return;
        const auto agora = relogio_();
        if (agora - fabrica_.Minuto >= std::chrono::minutes(1)) {
            fabrica_.Minuto = agora;
            fabrica_.Linhas = 0;
        }
        if (fabrica_.Linhas >= LinhasDeFabrica) {
            ++fabrica_.Calados;
            return;
        }
        ++fabrica_.Linhas;
        fabrica_.Enderecos.Obtem(endereco) = true;
        linha = std::string("usuário e senha de fábrica recusados para ") + endereco +
                ": o app desse aparelho precisa do usuário e da senha desta instalação (" + OndeVerOPar + ")";
        if (fabrica_.Calados > 0)
            linha += " (e mais " + std::to_string(fabrica_.Calados) + " pedidos de outros endereços sem linha)";
        fabrica_.Calados = 0;
    }
    RegistraFalha("Servidor REST", linha);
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

TClienteRest TServerComandas::Cliente(const TRequisicaoHttp& req) const {
    return {&tentativas_, req.Endereco, &garcons_, terminal_};
}

TRespostaHttp TServerComandas::Responde(const TRequisicaoHttp& req) const {
    if (!CaminhoValido(req.Caminho)) return TRespostaHttp::Texto(400, "Caminho inválido");
    const TEventoRest* evento = EventoDoCaminho(req.Caminho);
    if (!evento) return TRespostaHttp::Texto(404, "Evento não encontrado");
    if (evento->SoPost && req.Metodo != "POST") return TRespostaHttp::Texto(405, "Método não permitido");

    if (evento->Grava) return RespondeGravacao(*evento, req);
    if (evento->SemBanco) return Resposta(*evento, TCorpoHttp(evento->SemBanco(req.Campos)));
    return Resposta(*evento, TDMRestServer(*conexoes_, esperas_, req.ClienteEspera, Cliente(req))
                                 .Atende(*evento, req.Campos));
}

TRespostaHttp TServerComandas::RespondeGravacao(const TEventoRest& evento, const TRequisicaoHttp& req) const {
    // The app gives up on its reply at its time-out, counted from its send
    // (the request's first byte here): its phone is gone by then, whatever
    // its connection shows (a quiet Wi-Fi shows nothing).
    const auto prazo = req.Inicio + tempoDoApp_;
    const std::function<bool()> clienteEspera = [&req, prazo] {
        return (!req.ClienteEspera || req.ClienteEspera()) && std::chrono::steady_clock::now() < prazo;
    };
    // A request waiting for its turn behind others of its bytes has done
    // nothing yet: at a stop it is dropped, as those not begun are.
    TGravacoesSemResposta::TVez vez(gravacoes_, evento.Nome, req.Campos, req.Chegada,
                                    [this, &clienteEspera] { return !parando_ && clienteEspera(); });
    TDMRestServer dm(*conexoes_, esperas_, clienteEspera, Cliente(req));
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
    const std::string resumo = vez.Resumo();
    // What this process does not remember (a restart, or past its memory)
    // the database does.
    if (!vez.Reenvio() && vez.Duvida().empty()) {
        std::optional<TDMRestServer::TRespostaGuardada> guardada;
        try {
            // Left out: a write acknowledged whose row may not say so yet.
            guardada = dm.RespostaGuardada(resumo, [this](int64_t gravacao) { return recibos_->Recebida(gravacao); });
        } catch (const std::exception&) {
            // Not known whether it resends a write stored: nothing is done,
            // and the app is told to send it again in a moment.
            return Resposta(evento, TDMRestServer::Duvida(evento));
        }
        if (guardada)
            vez.Guardada(guardada->Gravacao, guardada->Resposta, guardada->Idade,
                         TDMRestServer::Descricao(evento, req.Campos));
    }
    // A reply acknowledged makes the same request a new round, in memory and
    // in the database.
    const auto recebida = [recibos = recibos_](std::function<void(bool)> aviso, int64_t gravacao) {
        return [recibos, aviso = std::move(aviso), gravacao](bool foi) {
            // Known there before a request of the same bytes waiting for
            // this reply goes on.
            if (foi) recibos->Acusou(gravacao);
            aviso(foi);
        };
    };
    if (const auto& reenvio = vez.Reenvio()) {
        // Its reply too is for a client that waits, and counts once its
        // phone acknowledged it: otherwise the unit stays for the next resend.
        if (!clienteEspera()) throw EClienteFoiEmbora();
        TRespostaHttp resposta = Resposta(evento, *reenvio);
        resposta.Recebimento = std::make_shared<TRecebimentoHttp>(prazo, recebida(vez.Respondida(), vez.Gravacao()),
                                                                  vez.ReenvioEspera());
        return resposta;
    }
    dm.GuardaResposta(resumo);
    std::string resposta = dm.Atende(evento, req.Campos).Texto();
    if (!dm.EmDuvida().empty()) {
        vez.EmDuvida(std::move(resposta), dm.EmDuvida(), TDMRestServer::Descricao(evento, req.Campos), dm.Gravacao());
        return Resposta(evento, TDMRestServer::Duvida(evento));
    }
    if (!dm.Efetivou()) return Resposta(evento, std::move(resposta));
    // Asked again once the commit is back: a client gone while it was on its
    // way never reads this reply, and the request it sends again is this one.
    if (!clienteEspera()) {
        vez.SemResposta(std::move(resposta), TDMRestServer::Descricao(evento, req.Campos), dm.Gravacao());
        throw EClienteFoiEmbora();
    }
    // Nor does one whose phone never acknowledges it (its Wi-Fi went quiet).
    TRespostaHttp escrita = Resposta(evento, resposta);
    escrita.Recebimento = std::make_shared<TRecebimentoHttp>(
        prazo, recebida(vez.AConfirmar(std::move(resposta), TDMRestServer::Descricao(evento, req.Campos), dm.Gravacao()),
                        dm.Gravacao()),
        vez.ReenvioEspera());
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
