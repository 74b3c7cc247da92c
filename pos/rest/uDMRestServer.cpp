#include "pos/rest/uDMRestServer.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <optional>
#include <set>
#include <vector>

#include "fiscal/base/FiscBase64.h"
#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/db/DbStatement.h"
#include "platform/db/DbUnitsInDoubt.h"
#include "platform/db/EDatabaseError.h"
#include "pos/core/funcoes.h"
#include "pos/core/funcoesBanco.h"
#include "pos/rest/uClienteFoiEmbora.h"
#include "pos/rest/uGarconsDosAparelhos.h"
#include "pos/rest/uGravacoesSemResposta.h"
#include "pos/rest/uScriptPedido.h"
#include "pos/rest/uTentativasSenha.h"

using json = nlohmann::ordered_json;

namespace {

using TResposta = TEventoRest::TResposta;

const TEventoRest DWEventos[] = {
    {"ExcluirPedido", false, TResposta::Envelope, &TDMRestServer::ExcluirPedido, nullptr, nullptr, true},
    {"ConfirmaPedido", false, TResposta::Envelope, &TDMRestServer::ConfirmaPedido, nullptr, nullptr, true},
    {"ExecutarScript", false, TResposta::Envelope, &TDMRestServer::ExecutarScript, nullptr, nullptr, true},
    {"excluipedido", true, TResposta::Texto, &TDMRestServer::excluipedido, nullptr, nullptr, true},
};

const TEventoRest DWEventosFlutter[] = {
    {"getClientes", false, TResposta::Json, nullptr, nullptr, &TDMRestServer::getClientes},
    {"teste", false, TResposta::Json, nullptr, &TDMRestServer::teste},
    {"sincronizardados", false, TResposta::Json, nullptr, nullptr, &TDMRestServer::sincronizardados},
    {"getGarcons", false, TResposta::Json, &TDMRestServer::getGarcons},
    {"login", false, TResposta::Json, &TDMRestServer::login},
    {"confpedido", false, TResposta::Json, &TDMRestServer::confpedido, nullptr, nullptr, true},
    {"delpedido", false, TResposta::Json, &TDMRestServer::delpedido, nullptr, nullptr, true},
    {"getpedidos", false, TResposta::Json, &TDMRestServer::getpedidos},
    {"getitenspedido", false, TResposta::Json, &TDMRestServer::getitenspedido},
    {"getPreFechamento", false, TResposta::Json, &TDMRestServer::getPreFechamento, nullptr, nullptr, true},
};

// The answer of the two order events when the order is not stored.
constexpr const char* FalhaDoPedido = "Erro ao confirmar pedido";

// Seconds a request waits for a row another terminal holds locked before it
// gives up with its event's failure text (when it may wait at all): the
// app's waiter is waiting, and a worker held longer would keep other
// requests waiting too.
constexpr int EsperaPorBloqueio = 2;

// A password checked while its client must wait after wrong answers: the
// text says how long.
class ESenhaEmEspera : public Exception {
public:
    using Exception::Exception;
};

// "12.500" -> "12,5", "3.00" -> "3": a number as the pt-BR screen writes it.
std::string NumeroComVirgula(std::string texto) {
    const size_t ponto = texto.find('.');
    if (ponto == std::string::npos) return texto;
    texto.erase(texto.find_last_not_of('0') + 1);
    if (texto.back() == '.') {
        texto.pop_back();
        return texto;
    }
    texto[ponto] = ',';
    return texto;
}

// A column's text in pt-BR ("" for null).
std::string TextoDoValor(const TDbValue& v) {
    if (v.IsNull()) return "";
    switch (v.Type()) {
    case TFieldType::Date: return FormatBR::Data(v.AsDateTime());
    case TFieldType::Time: return FormatBR::Hora(v.AsDateTime());
    case TFieldType::Timestamp: return FormatBR::DataHora(v.AsDateTime());
    case TFieldType::Numeric:
    case TFieldType::Double: return NumeroComVirgula(v.AsString());
    default: return v.AsString();
    }
}

// A picture as Base64, or null; a number; or the text of the column.
json ValorJson(const TDbValue& v, bool numero) {
    if (v.Type() == TFieldType::Blob) return v.IsNull() ? json(nullptr) : json(CodificarBase64(v.AsBlob()));
    if (numero) return v.IsNull() ? json(nullptr) : json(v.AsInt64());
    return TextoDoValor(v);
}

// A row as an object: the members given, in column order, or (none given)
// every column under the name the database reports; `valor(i)` is the row's
// value of column i.
template <typename TValor>
json Objeto(const TDbFieldDefs& campos, const TValor& valor, const std::vector<TMembro>& membros) {
    json objeto = json::object();
    if (membros.empty()) {
        for (size_t i = 0; i < campos.Count(); ++i) objeto[campos[i].Name] = ValorJson(valor(i), false);
    }
    for (size_t i = 0; i < membros.size(); ++i) objeto[membros[i].Nome] = ValorJson(valor(i), membros[i].Numero);
    return objeto;
}

// The current row of the query as an object.
json Objeto(TDbRecordSet& q, const std::vector<TMembro>& membros) {
    return Objeto(
        q.FieldDefs(), [&q](size_t i) -> const TDbValue& { return q.CurrentValue(static_cast<int>(i)); }, membros);
}

// Every row of the open query, one object each.
json Linhas(TDbRecordSet& q, const std::vector<TMembro>& membros = {}) {
    json linhas = json::array();
    for (q.First(); !q.Eof(); q.Next()) linhas.push_back(Objeto(q, membros));
    return linhas;
}

std::string Texto(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string Resposta(const std::string& texto) {
    json j = json::object();
    j["resposta"] = texto;
    return Texto(j);
}

std::string Erro(const std::string& texto) {
    json j = json::object();
    j["erro"] = texto;
    return Texto(j);
}

// The parameter, or nothing when the request did not carry it.
std::optional<std::string> Parametro(const TParametrosRest& p, std::string_view nome) {
    auto it = p.find(nome);
    if (it == p.end()) return std::nullopt;
    return std::string(it->second.data(), it->second.size());
}

// A code the request names, as the whole number it must be; nothing for
// anything else ("3.5", which the database would round to another record;
// "1 or 1=1").
std::optional<std::int64_t> Codigo(const std::string& texto) {
    std::int64_t n = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
    if (texto.empty() || erro != std::errc() || fim != texto.data() + texto.size()) return std::nullopt;
    return n;
}

// Why a line could not be deleted, when the reason is one the waiter can act
// on: another terminal holds its tab (a payment or a change there).
constexpr const char* ComandaEmUso = " - a comanda está em uso em outro terminal; tente de novo em instantes";

bool EmUso(const std::exception& e) {
    const auto* erro = dynamic_cast<const EDatabaseError*>(&e);
    if (!erro) return false;
    for (ISC_STATUS codigo : {isc_lock_conflict, isc_lock_timeout, isc_deadlock, isc_update_conflict})
        if (erro->GdsCode == codigo) return true;
    return false;
}

// The order script the request carried (not copied: it may be large).
std::optional<std::string_view> Script(const TParametrosRest& p) {
    auto it = p.find(std::string_view("sql"));
    if (it == p.end()) return std::nullopt;
    return std::string_view(it->second.data(), it->second.size());
}

// The waiters a request of the event names: an order's lines, a bill's waiter.
std::set<std::string> GarconsNomeados(const TEventoRest& evento, const TParametrosRest& p) {
    std::set<std::string> garcons;
    const std::string nome = evento.Nome;
    if (const auto sql = Script(p); sql && (nome == "confpedido" || nome == "ConfirmaPedido")) {
        const TScriptPedido script(*sql);
        for (const TInsercaoPedido& linha : script.Insercoes())
            for (size_t i = 0; i < linha.Colunas.size(); ++i)
                if (linha.Colunas[i] == "GARCON") garcons.insert(linha.Valores[i].AsString());
    } else if (const auto garcon = Parametro(p, "codgarcon"); garcon && nome == "getPreFechamento") {
        garcons.insert(*garcon);
    }
    return garcons;
}

std::string Enumera(const std::set<std::string>& valores) {
    std::string texto;
    for (const std::string& v : valores) texto += (texto.empty() ? "" : ", ") + v;
    return texto;
}

// The record of a write and its reply for the resend (codigo null: drawn
// here; resumo null: no reply kept), one statement: its answer brings the
// unit nothing but writes.
constexpr const char* SqlGravacao =
    "execute block (codigo integer = ?, evento varchar(200) = ?, responsavel varchar(60) = ?, "
    "script blob sub_type 0 = ?, resumo char(64) = ?, resposta varchar(1000) = ?) as begin "
    "if (codigo is null) then codigo = gen_id(gen_gravacoes_app, 1); "
    "insert into gravacoes_app (codigo, evento, responsavel, script) values (:codigo, :evento, :responsavel, :script); "
    "if (resumo is not null) then "
    "insert into respostas_app (gravacao, resumo, resposta) values (:codigo, :resumo, :resposta); end";

// The widths of gravacoes_app's EVENTO and of RESPONSAVEL (there and in pedidoscanc).
constexpr size_t LarguraEvento = 200;
constexpr size_t LarguraResponsavel = 60;

// The text cut to `largura` characters (UTF-8), "..." ending one cut.
std::string Corta(std::string texto, size_t largura) {
    size_t caracteres = 0;
    for (size_t i = 0; i < texto.size(); ++i) {
        if ((static_cast<unsigned char>(texto[i]) & 0xC0) == 0x80) continue;
        if (++caracteres > largura - 3) {
            size_t resto = 0;
            for (size_t j = i; j < texto.size(); ++j) resto += (static_cast<unsigned char>(texto[j]) & 0xC0) != 0x80;
            if (resto <= 3) return texto;
            return texto.substr(0, i) + "...";
        }
    }
    return texto;
}

} // namespace

struct TDMRestServer::TSenhaGuardada {
    const char* Conta;
    bool UmaPorCodigo;  // each row's password is an account of its own (its code after Conta)
    const char* Tabela;
    const char* Coluna;
};

namespace {

const TDMRestServer::TSenhaGuardada SenhaGarcon{"garçom ", true, "garcon", "senha"};
const TDMRestServer::TSenhaGuardada SenhaMestra{"supervisor", false, "configuracao", "senhamaster"};

} // namespace

TDMRestServer::TDMRestServer(TPoolConexoes& conexoes, TEsperasPorBloqueio& esperas,
                             std::function<bool()> clienteEspera, TClienteRest cliente)
    : emprestimo_(conexoes), esperas_(esperas), clienteEspera_(std::move(clienteEspera)), cliente_(std::move(cliente)),
      Banco(emprestimo_.Conexao()) {
    transacao.LockTimeout = 0;
    Banco.SetDefaultTransaction(&transacao);
}

TDMRestServer::~TDMRestServer() { Banco.SetDefaultTransaction(nullptr); }

TCorpoHttp TDMRestServer::Atende(const TEventoRest& evento, const TParametrosRest& p) {
    if (evento.SemBanco) return evento.SemBanco(p);
    evento_ = &evento;
    parametros_ = &p;
    if (evento.Grava) responsavel_ = Responsavel();
    const auto roda = [&]() -> TCorpoHttp {
        return evento.Corpo ? (this->*evento.Corpo)(p) : TCorpoHttp((this->*evento.Tratador)(p));
    };
    // A large list only reads, and all its queries show one moment of the
    // database (a reply never mixes prices of two commits).
    transacao.ReadOnlySnapshot = evento.Corpo != nullptr;
    try {
        TCorpoHttp resposta = roda();
        if (!bloqueado_) return resposta;
        const TEsperasPorBloqueio::TVez vez(esperas_);
        if (!vez) return resposta;
        // What the first try did is undone (its refusal rolled it back); the
        // next transaction starts waiting.
        transacao.Rollback();
        transacao.LockTimeout = EsperaPorBloqueio;
        bloqueado_ = false;
        return roda();
    } catch (...) {
        // The connection stays for the next request unless it cannot even
        // roll back (then its state is unknown); a broken one is not kept.
        DesfazTudo();
        throw;
    }
}

const TEventoRest* TDMRestServer::Evento(const std::string& contexto, const std::string& nome) {
    auto procura = [&nome](const auto& conjunto) -> const TEventoRest* {
        for (const TEventoRest& e : conjunto)
            if (nome == e.Nome) return &e;
        return nullptr;
    };
    if (contexto.empty()) return procura(DWEventos);
    if (contexto == "eventos") return procura(DWEventosFlutter);
    return nullptr;
}

void TDMRestServer::Desfaz(const std::exception& e) {
    if (EmUso(e)) bloqueado_ = true;
    DesfazTudo();
}

void TDMRestServer::DesfazTudo() {
    // A refusal (a line or product that does not exist, a value the
    // database refuses, a row another terminal holds) says nothing against
    // the connection: rolled back, it serves the next request, which would
    // otherwise open one anew. A connection that broke is not kept (the pool
    // takes only connected ones); one that cannot roll back is closed. The
    // request ends here: its transaction ends too, with no second trip to
    // the server at the module's end.
    try {
        transacao.Rollback();
    } catch (const std::exception&) {
        emprestimo_.Descarta();
    }
}

void TDMRestServer::Efetiva(const std::string& resposta) {
    if (clienteEspera_ && !clienteEspera_()) throw EClienteFoiEmbora();
    if (semRegistro_) throw Exception("Gravação do app sem o registro da sua resposta: nada gravado");
    const std::string descricao = Descricao(*evento_, *parametros_);
    // A supervisor's script is kept whole, as it ran.
    const auto script = evento_->Tratador == &TDMRestServer::ExecutarScript ? Parametro(*parametros_, "sql") : std::nullopt;
    Banco.KeptStatement(transacao, SqlGravacao)
        .Execute(transacao, {gravacao_ ? TDbValue(gravacao_) : TDbValue(), TDbValue(Corta(descricao, LarguraEvento)),
                             TDbValue(responsavel_), script ? TDbValue::BlobValue(*script, false) : TDbValue(),
                             resumo_.empty() ? TDbValue() : TDbValue(resumo_), TDbValue(resposta)});
    // Told at the terminal should its commit stay in doubt.
    const std::string qual = "A gravação \"" + descricao + "\" do app dos garçons";
    transacao.DescribeUnit(qual + " chegou ao servidor antes de a conexão com o banco de dados cair: está gravada.",
                           qual + " não chegou ao servidor (a conexão com o banco de dados caiu antes): nada "
                                  "dela foi gravado; o garçom deve enviá-la de novo.");
    // The request ends here: the transaction ends with its commit, with no
    // rollback trip left for the module's end.
    try {
        transacao.Commit();
    } catch (const EDbCommitInDoubt& e) {
        // The handler goes on to the reply it gives when stored, which the
        // server keeps for the request's resend.
        emDuvida_ = e.Identity;
        DesfazTudo();
        return;
    }
    efetivou_ = true;
}

std::string TDMRestServer::Duvida(const TEventoRest& evento) {
    const std::string texto =
        "Não se sabe ainda se foi gravado: a conexão com o banco de dados caiu. Envie de novo em instantes: o "
        "servidor confere antes e não grava duas vezes.";
    // The events of the app's JSON set answer in their "resposta".
    return evento.Resposta == TResposta::Json ? Resposta(texto) : texto;
}

dbunit::TAnswer TDMRestServer::Pergunta(const std::string& identidade) {
    std::string motivo;
    const dbunit::TAnswer resposta = dbunit::Ask(Banco, identidade, motivo);
    if (resposta != dbunit::TAnswer::Unknown && Banco.Params.UnitsInDoubt) {
        try {
            Banco.Params.UnitsInDoubt->Forget(identidade);
        } catch (const std::exception&) {
            // told at the terminal's next start, with what the server holds
        }
    }
    return resposta;
}

std::optional<TDMRestServer::TRespostaGuardada> TDMRestServer::RespostaGuardada(
    const std::string& resumo, const std::function<bool(int64_t)>& recebida) {
    std::optional<TRespostaGuardada> guardada;
    try {
        // The request's first query: a broken connection is made again.
        transacao.RetryingLoss([&] {
            guardada.reset();
            qmuda.Close();
            qmuda.SetSQL("select gravacao, resposta, datediff(second from momento to current_timestamp) "
                         "from respostas_app where resumo = :resumo and recebida = 'N' "
                         "and momento > dateadd(:horas hour to current_timestamp) order by gravacao desc");
            qmuda.ParamByName("resumo").SetString(resumo);
            qmuda.ParamByName("horas")
                .SetValue(TDbValue(static_cast<int64_t>(-TGravacoesSemResposta::PrazoDoReenvio.count())));
            qmuda.Open();
            for (qmuda.First(); !qmuda.Eof() && !guardada; qmuda.Next()) {
                const int64_t gravacao = qmuda.Fields(0).AsInt64();
                if (!recebida(gravacao))
                    guardada = TRespostaGuardada{gravacao, qmuda.Fields(1).AsString(),
                                                 std::chrono::seconds(qmuda.Fields(2).AsInt64())};
            }
            qmuda.Close();
        });
    } catch (const EDbConnectionRefused&) {
        // A structure of another version: the event meets it too and
        // answers its own refusal; should it reach the database after all,
        // not knowing whether it resends a write, it commits nothing.
        DesfazTudo();
        semRegistro_ = true;
    } catch (const std::exception&) {
        // Out of reach: whether the request resends a write is not known.
        DesfazTudo();
        throw;
    }
    return guardada;
}

void TDMRestServer::GuardaResposta(std::string resumo) {
    // Drawn before the write's work: read between its writes, its answer
    // would be a moment of the unit that a lost connection could cut.
    try {
        qmuda.Close();
        qmuda.SetSQL("select gen_id(gen_gravacoes_app, 1) from rdb$database");
        qmuda.Open();
        gravacao_ = qmuda.Fields(0).AsInt64();
        qmuda.Close();
        // Prepared now too: the record's statement then brings nothing but writes.
        Banco.KeptStatement(transacao, SqlGravacao);
        resumo_ = std::move(resumo);
    } catch (const std::exception&) {
        // Out of reach: the event meets it too; should it reach the database
        // after all, without its reply's record it commits nothing.
        DesfazTudo();
        semRegistro_ = true;
    }
}

void TDMRestServer::ExcluiLinha(const std::string& codigo, const std::string& resposta) {
    const auto linha = Codigo(codigo);
    if (!linha) throw Exception("Código de linha inválido: " + codigo);
    Identifica();
    if (!comanda.Apaga(TDbValue(*linha))) throw Exception("Linha do pedido inexistente: " + codigo);
    Efetiva(resposta);
}

void TDMRestServer::GravaPedido(const TScriptPedido& script, const std::string& resposta) {
    if (comanda.IncluiConferidas(script.Insercoes()) != script.Insercoes().size())
        throw Exception("Pedido recusado: produto, garçom ou comanda inexistente, ou mesa negativa");
    Efetiva(resposta);
}

std::string TDMRestServer::ConfirmaScript(const TParametrosRest& p, bool json) {
    const auto forma = [json](const std::string& texto) { return json ? Resposta(texto) : texto; };
    try {
        const std::string gravado = forma("OK");
        GravaPedido(TScriptPedido(*Script(p)), gravado);
        return gravado;
    } catch (const ECampoPedido& e) {
        Desfaz(e);
        return forma(std::string(FalhaDoPedido) + ": " + e.Message());
    } catch (const std::exception& e) {
        Desfaz(e);
        return forma(FalhaDoPedido);
    }
}

std::string TDMRestServer::Configuracao(const char* coluna) {
    qmuda.Close();
    qmuda.SetSQL(std::string("select ") + coluna + " from configuracao where codigo = 1");
    qmuda.Open();
    std::string valor = qmuda.IsEmpty() ? "" : qmuda.Fields(0).AsString();
    qmuda.Close();
    return valor;
}

bool TDMRestServer::SenhaConfere(const TSenhaGuardada& senha, const std::string& codigo, const std::string& digitada,
                                 const std::string& guardada) {
    const auto confere = [&] {
        return ConfereSenhaGuardada(digitada, guardada, false, [&](const std::string& hash) {
            TrocaSenhaAntiga(Banco, senha.Tabela, senha.Coluna, "codigo", TDbValue(codigo), guardada, hash);
        });
    };
    if (!cliente_.Tentativas) return confere();
    const std::string conta = senha.UmaPorCodigo ? senha.Conta + codigo : senha.Conta;
    auto tentativa = cliente_.Tentativas->Tenta(cliente_.Endereco, conta);
    if (!tentativa) throw ESenhaEmEspera(TTentativasSenha::Recusa(tentativa.Espera()));
    const bool certa = confere();
    certa ? tentativa.Certa() : tentativa.Errada();
    return certa;
}

std::string TDMRestServer::ExecutaScriptRest(const std::string& script, const std::string& resposta) {
    if (script.empty()) return "A requisição está vazia";
    try {
        Identifica();
        qScriptSQL.ExecuteAsOne("EXECUTE BLOCK AS BEGIN\n" + script + "\nEND");
        Efetiva(resposta);
    } catch (const std::exception& e) {
        Desfaz(e);
        throw;
    }
    return "SUCESSO";
}

std::string TDMRestServer::ExcluirPedido(const TParametrosRest& p) {
    return ExcluiLinhaPedida(p, [](const std::string&) { return std::string("Erro ao excluir pedido!"); });
}

std::string TDMRestServer::ConfirmaPedido(const TParametrosRest& p) {
    if (!Script(p)) return "Comando vazio!";
    return ConfirmaScript(p, false);
}

std::string TDMRestServer::ExecutarScript(const TParametrosRest& p) {
    const auto sql = Parametro(p, "sql");
    if (!sql) return "Script vazio!";
    try {
        const auto senha = Parametro(p, "senha");
        const std::string mestra = Configuracao("SENHAMASTER");
        // Without a supervisor password set, nobody may run a script.
        if (mestra.empty() || !senha || !SenhaConfere(SenhaMestra, "1", *senha, mestra)) return "senha não confere";
        const std::string resultado = ExecutaScriptRest(*sql, "OK");
        return resultado == "SUCESSO" ? "OK" : resultado;
    } catch (const ESenhaEmEspera& e) {
        Desfaz(e);
        return e.Message();
    } catch (const std::exception& e) {
        Desfaz(e);
        return "Erro ao executar script!";
    }
}

std::string TDMRestServer::excluipedido(const TParametrosRest& p) {
    return ExcluiLinhaPedida(p, [](const std::string& codigo) { return "R1 Erro ao excluir pedido! " + codigo; });
}

std::string TDMRestServer::ExcluiLinhaPedida(const TParametrosRest& p,
                                             const std::function<std::string(const std::string&)>& falha) {
    const auto codigo = Parametro(p, "codigo");
    if (!codigo) return "Código não informado!";
    try {
        ExcluiLinha(*codigo, "OK");
        return "OK";
    } catch (const std::exception& e) {
        Desfaz(e);
        return falha(*codigo) + (EmUso(e) ? ComandaEmUso : "");
    }
}

std::string TDMRestServer::teste(const TParametrosRest&) {
    json j = json::object();
    j["conexao"] = "OK";
    return Texto(j);
}

TCorpoHttp TDMRestServer::getClientes(const TParametrosRest&) {
    return Lista("Erro ao consultar clientes", [this](TCorpoHttp& corpo) {
        EscreveLinhas(corpo, "SELECT codigo, nome, bairro, foto FROM clientes",
                      {{"codigo", true}, {"nome"}, {"bairro"}, {"foto"}});
    });
}

std::string TDMRestServer::getGarcons(const TParametrosRest&) {
    try {
        qmuda.Close();
        qmuda.SetSQL("SELECT codigo, nome FROM garcon order by nome");
        qmuda.Open();
        json linhas = Linhas(qmuda, {{"codigo", true}, {"nome"}});
        qmuda.Close();
        return Texto(linhas);
    } catch (const EDatabaseError& e) {
        Desfaz(e);
        return Erro("Erro ao consultar garçons");
    }
}

TCorpoHttp TDMRestServer::sincronizardados(const TParametrosRest&) {
    return Lista("Erro ao sincronizar dados", [this](TCorpoHttp& corpo) { EscreveSincronizacao(corpo); });
}

TCorpoHttp TDMRestServer::Lista(const char* falha, const std::function<void(TCorpoHttp&)>& escreve) {
    try {
        TCorpoHttp corpo;
        escreve(corpo);
        return corpo;
    } catch (const EDatabaseError& e) {
        // What was written of the list is dropped with its body.
        Desfaz(e);
        return Erro(falha);
    }
}

void TDMRestServer::EscreveSincronizacao(TCorpoHttp& corpo) {
    static const std::pair<const char*, const char*> consultas[] = {
        {"complementos", "select * from complementos where ativo = 'S' order by codigo"},
        {"produtos", "select codigo, nome, venda, grupo, obs, foto, pesado from produtos "
                     "where ativo = 'S' and tablet = 0 order by codigo"},
        {"grupos", "select g.codigo as codigo, g.nome as nome, "
                   "(select count(p.codigo) from produtos p where p.grupo = g.codigo) || ' Cadastrados' as Itens, "
                   "g.foto as foto, (select count(c.codigo) from complementos c where c.grupo = g.codigo) as CP "
                   "from grupos g where (select count(p.codigo) from produtos p where p.grupo = g.codigo) > 0 "
                   "order by g.nome"},
        {"clientes", "select codigo, nome from clientes where tipo = 1 order by codigo"},
        {"configuracao", "select codigo, cobrarservico, servico from configuracao where codigo = 1"},
    };
    const char* separador = "{";
    for (const auto& [chave, sql] : consultas) {
        corpo.Acrescenta(separador + Texto(chave) + ":");
        separador = ",";
        EscreveLinhas(corpo, sql, {});
    }
    corpo.Acrescenta("}");
}

void TDMRestServer::EscreveLinhas(TCorpoHttp& corpo, const std::string& sql, const std::vector<TMembro>& membros) {
    TDbStatement* consulta = nullptr;
    // A broken connection is made again only for the reply's first query
    // (its snapshot): a later one would read another moment than the rows
    // written before.
    transacao.RetryingLoss([&] {
        consulta = &Banco.KeptStatement(transacao, sql);
        consulta->Execute(transacao, {});
    });
    const auto& campos = consulta->Fields();
    std::vector<TDbValue> linha;
    const auto valor = [&linha](size_t i) -> const TDbValue& { return linha[i]; };
    corpo.Acrescenta("[");
    for (bool primeira = true; consulta->Fetch(linha); primeira = false) {
        if (!primeira) corpo.Acrescenta(",");
        corpo.Acrescenta(Texto(Objeto(campos, valor, membros)));
        linha.clear();
    }
    corpo.Acrescenta("]");
}

std::string TDMRestServer::login(const TParametrosRest& p) {
    const auto codigo = Parametro(p, "codigo");
    const auto senha = Parametro(p, "senha");
    if (!codigo || !senha) return Erro("Paramentros incorretos");
    try {
        qmuda.Close();
        qmuda.SetSQL("SELECT codigo, nome, foto, senha FROM garcon where codigo = :codigo");
        qmuda.ParamByName("codigo").SetString(*codigo);
        qmuda.Open();
        json linhas = json::array();
        for (qmuda.First(); !qmuda.Eof(); qmuda.Next()) {
            const TDbField& guardada = qmuda.FieldByName("SENHA");
            if (!guardada.IsNull() &&
                SenhaConfere(SenhaGarcon, qmuda.FieldByName("CODIGO").AsString(), *senha, guardada.AsString()))
                linhas.push_back(Objeto(qmuda, {{"codigo", true}, {"nome"}, {"foto"}}));
        }
        qmuda.Close();
        if (linhas.empty()) return Erro("Login Inválido");
        if (cliente_.Garcons) cliente_.Garcons->Entrou(cliente_.Endereco, linhas.front()["codigo"].dump());
        return Texto(linhas);
    } catch (const ESenhaEmEspera& e) {
        Desfaz(e);
        return Erro(e.Message());
    } catch (const std::exception& e) {
        Desfaz(e);
        return Erro("Erro ao consultar garcon");
    }
}

std::string TDMRestServer::confpedido(const TParametrosRest& p) {
    // The server decoded the request's parameters once; the text is the script.
    const auto sql = Script(p);
    if (!sql || sql->empty()) return Resposta("SQL Vazio");
    return ConfirmaScript(p, true);
}

std::string TDMRestServer::delpedido(const TParametrosRest& p) {
    const auto codigo = Parametro(p, "codigo");
    const auto senha = Parametro(p, "senha");
    if (!codigo || !senha) return Resposta("Código não informado");
    try {
        // Without a supervisor password set, nobody may delete a line.
        const std::string mestra = Configuracao("SENHAMASTER");
        if (mestra.empty() || !SenhaConfere(SenhaMestra, "1", *senha, mestra)) return Resposta("senha não confere");
        const std::string excluida = Resposta("OK");
        ExcluiLinha(*codigo, excluida);
        return excluida;
    } catch (const ESenhaEmEspera& e) {
        Desfaz(e);
        return Resposta(e.Message());
    } catch (const std::exception& e) {
        Desfaz(e);
        return Resposta("Erro ao excluir pedido " + *codigo + (EmUso(e) ? ComandaEmUso : ""));
    }
}

std::string TDMRestServer::getpedidos(const TParametrosRest&) {
    try {
        qmuda.Close();
        qmuda.SetSQL("select * from (select p.cliente as codigo, c.nome as nome, 'R$ ' || sum(p.ptotal) as total "
                     "from pedidotemp p, clientes c where p.cliente = c.codigo group by p.cliente,  c.nome)");
        qmuda.Open();
        json linhas = Linhas(qmuda, {{"codigo", true}, {"nome"}, {"total"}});
        qmuda.Close();
        return Texto(linhas);
    } catch (const EDatabaseError& e) {
        Desfaz(e);
        return Erro("Erro ao consultar pedidos");
    }
}

std::string TDMRestServer::getitenspedido(const TParametrosRest& p) {
    const auto cliente = Parametro(p, "cliente");
    if (!cliente) return Resposta("Pedido não informado");
    try {
        qmuda.Close();
        qmuda.SetSQL("select pt.codigo as codigo, pt.data as data, pt.hora as hora, pt.cliente as codcli,  "
                     "c.nome as cliente, pt.produto as codprod, p.nome as produto, "
                     "'R$ ' || pt.punitario as punitario, pt.quantidade, 'R$ ' || pt.ptotal as ptotal, "
                     "pt.garcon as codgarcon, g.nome as garcon "
                     "from pedidotemp pt, produtos p, clientes c, garcon g "
                     "where pt.produto = p.codigo and pt.cliente = c.codigo and pt.garcon = g.codigo "
                     "and pt.cliente = :cliente order by pt.cliente, pt.data, pt.hora");
        qmuda.ParamByName("cliente").SetString(*cliente);
        qmuda.Open();
        json linhas = Linhas(qmuda, {{"codigo", true}, {"data"}, {"hora"}, {"codcli"}, {"cliente"}, {"codprod"},
                                     {"produto"}, {"punitario"}, {"quantidade"}, {"ptotal"}, {"codgarcon"},
                                     {"garcon"}});
        qmuda.Close();
        return Texto(linhas);
    } catch (const std::exception& e) {
        Desfaz(e);
        return Resposta("Erro ao carregar itens do pedido");
    }
}

std::string TDMRestServer::getPreFechamento(const TParametrosRest& p) {
    const auto codcli = Parametro(p, "codcli");
    const auto codgarcon = Parametro(p, "codgarcon");
    if (!codcli || !codgarcon) return Resposta("Paramentros incorretos");
    const auto cliente = Codigo(*codcli), garcon = Codigo(*codgarcon);
    if (!cliente || !garcon) return Resposta("Erro ao solicitar pre-fechamento");
    try {
        if (Configuracao("TABLETPF") == "N") return Resposta("Função não habilitada pelo administrador!");
        qmuda.Close();
        // Stored only for a tab and a waiter that exist.
        qmuda.SetSQL("INSERT INTO PREFECHAMENTO (cliente, garcon) "
                     "select c.codigo, g.codigo from clientes c, garcon g where c.codigo = :cliente and g.codigo = :garcon");
        qmuda.ParamByName("cliente").SetValue(TDbValue(*cliente));
        qmuda.ParamByName("garcon").SetValue(TDbValue(*garcon));
        qmuda.ExecSQL();
        const bool gravado = qmuda.RowsAffected() == 1;
        qmuda.Close();
        if (!gravado) return Resposta("Comanda ou garçom não cadastrado");
        const std::string solicitado = Resposta("Pré-fechamento solicitado.");
        Efetiva(solicitado);
        return solicitado;
    } catch (const std::exception& e) {
        Desfaz(e);
        return Resposta("Erro ao solicitar pre-fechamento");
    }
}

std::string TDMRestServer::Descricao(const TEventoRest& evento, const TParametrosRest& p) {
    const std::string nome = evento.Nome;
    if (const auto sql = Script(p); sql && (nome == "confpedido" || nome == "ConfirmaPedido")) {
        std::set<std::string> comandas;
        const TScriptPedido script(*sql);
        for (const TInsercaoPedido& linha : script.Insercoes()) {
            for (size_t i = 0; i < linha.Colunas.size(); ++i)
                if (linha.Colunas[i] == "CLIENTE") comandas.insert(linha.Valores[i].AsString());
        }
        const auto lista = [](const std::set<std::string>& valores) {
            return valores.empty() ? std::string("nenhum") : Enumera(valores);
        };
        return nome + " (garçom " + lista(GarconsNomeados(evento, p)) + ", comanda " + lista(comandas) + ")";
    }
    if (const auto codigo = Parametro(p, "codigo")) return nome + " (linha " + *codigo + ")";
    const auto comanda = Parametro(p, "codcli"), garcon = Parametro(p, "codgarcon");
    if (comanda && garcon) return nome + " (garçom " + *garcon + ", comanda " + *comanda + ")";
    return nome;
}

std::string TDMRestServer::Responsavel() const {
    std::set<std::string> garcons;
    try {
        garcons = GarconsNomeados(*evento_, *parametros_);
    } catch (const std::exception&) {
        // an order the event refuses names nobody; it stores nothing either
    }
    if (garcons.empty() && cliente_.Garcons)
        if (std::string garcon = cliente_.Garcons->Garcon(cliente_.Endereco); !garcon.empty())
            garcons.insert(std::move(garcon));
    const std::string app = cliente_.Endereco.empty() ? "app" : "app " + cliente_.Endereco;
    if (garcons.empty()) return app;
    std::string quem = (garcons.size() == 1 ? "garçom " : "garçons ") + Enumera(garcons);
    // The phone's address is never the part cut.
    const size_t largura = LarguraResponsavel - app.size() - 2;
    return Corta(std::move(quem), largura) + ", " + app;
}

void TDMRestServer::Identifica() {
    qmuda.Close();
    qmuda.SetSQL("select rdb$set_context('USER_TRANSACTION', 'OPERADOR', :responsavel), "
                 "rdb$set_context('USER_TRANSACTION', 'TERMINAL', :terminal) from rdb$database");
    qmuda.ParamByName("responsavel").SetString(responsavel_);
    qmuda.ParamByName("terminal").SetString(cliente_.Terminal > 0 ? std::to_string(cliente_.Terminal) : "");
    qmuda.Open();
    qmuda.Close();
}
