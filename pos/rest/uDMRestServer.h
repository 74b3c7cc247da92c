#pragma once
// The data module of one request of the waiters' app: a connection borrowed
// for the request alone and its own transaction, made for the request and
// freed after the reply, and the events the REST server routes to it. Every
// value received reaches SQL bound as a parameter; a failure inside an event
// is rolled back and answered with the event's own text, never with the
// database's message. An event runs first without waiting on rows other
// terminals hold locked; when it found one, it runs again waiting a little
// if a place for such waits is free (TEsperasPorBloqueio), and otherwise its
// refusal stands. An event that writes commits only while its client still
// waits for the reply: for a client gone by then it is rolled back and gets
// no reply (EClienteFoiEmbora); whether it committed is told (Efetivou), for
// the server to ask again once the commit is back. A commit whose answer was
// lost is settled by the database layer: stored, the event answers as usual;
// not stored, with its failure text; not known yet (the server out of
// reach), the event answers as if stored and the unit's identity is told
// (EmDuvida), for the server to answer the doubt instead and to ask the
// database (Pergunta) when the same request comes again.
//
// Two event sets:
// - DWEventos, at the root path ("/ExcluirPedido"): the handler gives the
//   out-parameter `resposta`, which the server sends in its envelope
//   {"parametros":{"resposta":...},"resultado":""}; `excluipedido` alone
//   answers a plain text body and accepts POST only;
// - DWEventosFlutter, under "eventos" ("/eventos/teste"): the handler's text
//   is the JSON body.
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbScript.h"
#include "platform/db/DbStoredUnit.h"
#include "platform/db/DbTransaction.h"
#include "pos/core/uComandaAberta.h"
#include "pos/rest/uCamposHttp.h"
#include "pos/rest/uCorpoHttp.h"
#include "pos/rest/uEsperasPorBloqueio.h"
#include "pos/rest/uPoolConexoes.h"

class TGarconsDosAparelhos;
class TScriptPedido;
class TTentativasSenha;

// The request's client address, and where the wrong answers to the passwords
// the events check are counted (none: not counted); the waiters logged in
// from each phone (none: not kept) and the server terminal's number, for the
// record of the writes.
struct TClienteRest {
    TTentativasSenha* Tentativas = nullptr;
    std::string Endereco;
    TGarconsDosAparelhos* Garcons = nullptr;
    int Terminal = 0;
};

// The parameters a request carried, by name (a missing one is absent).
using TParametrosRest = TCamposHttp::TCampos;

class TDMRestServer;

struct TEventoRest {
    enum class TResposta { Envelope, Json, Texto };
    const char* Nome;
    bool SoPost;
    TResposta Resposta;
    std::string (TDMRestServer::*Tratador)(const TParametrosRest&);
    // The handler of an event that touches no table (in place of Tratador):
    // it needs no data module and waits on nothing.
    std::string (*SemBanco)(const TParametrosRest&) = nullptr;
    // The handler of an event whose reply may be large (in place of
    // Tratador): it writes the body row by row as it reads them.
    TCorpoHttp (TDMRestServer::*Corpo)(const TParametrosRest&) = nullptr;
    // The event may store what the request asks (it commits through Efetiva).
    bool Grava = false;
};

// A member of the objects built from rows: its name and whether it is a
// JSON number; the others are texts.
struct TMembro {
    const char* Nome;
    bool Numero = false;
};

class TDMRestServer {
public:
    // Borrows Banco from the server's connections (configured with the
    // settings the terminal read at start: the request never touches the main
    // thread's module). A new connection opens on first use. `esperas` bounds
    // the requests of the server waiting on locked rows at once.
    // `clienteEspera` tells whether the request's client still waits for the
    // reply (empty: nobody to ask). The supervisor's and the waiters'
    // passwords are checked after the client's wrong answers (TTentativasSenha):
    // while it must wait, the event answers so without checking.
    TDMRestServer(TPoolConexoes& conexoes, TEsperasPorBloqueio& esperas,
                  std::function<bool()> clienteEspera = {}, TClienteRest cliente = {});
    // Rolls back what was not committed and gives Banco back.
    ~TDMRestServer();
    TDMRestServer(const TDMRestServer&) = delete;
    TDMRestServer& operator=(const TDMRestServer&) = delete;

    // The event named so in the set of that context ("" for the root set,
    // "eventos"), or nullptr.
    static const TEventoRest* Evento(const std::string& contexto, const std::string& nome);
    // A request of an event that writes as the log names it: the event and
    // what it names ("confpedido (garçom 1, comanda 5)", "delpedido (linha 12)").
    static std::string Descricao(const TEventoRest& evento, const TParametrosRest& p);
    // The text of an event that writes when its commit stayed in doubt
    // (EmDuvida): not known yet whether it was stored, and what to do.
    static std::string Duvida(const TEventoRest& evento);

    // Runs the event's handler: without waiting on locked rows, and once more
    // waiting when it found one and may wait. A failure that escapes it is
    // rolled back and raised again.
    TCorpoHttp Atende(const TEventoRest& evento, const TParametrosRest& p);

    // DWEventos: each returns the value of `resposta` (the plain body for excluipedido).
    std::string ExcluirPedido(const TParametrosRest& p);
    std::string ConfirmaPedido(const TParametrosRest& p);
    std::string ExecutarScript(const TParametrosRest& p);
    std::string excluipedido(const TParametrosRest& p);

    // DWEventosFlutter: each returns the JSON body.
    static std::string teste(const TParametrosRest& p);
    TCorpoHttp getClientes(const TParametrosRest& p);
    std::string getGarcons(const TParametrosRest& p);
    TCorpoHttp sincronizardados(const TParametrosRest& p);
    std::string login(const TParametrosRest& p);
    std::string confpedido(const TParametrosRest& p);
    std::string delpedido(const TParametrosRest& p);
    std::string getpedidos(const TParametrosRest& p);
    std::string getitenspedido(const TParametrosRest& p);
    std::string getPreFechamento(const TParametrosRest& p);

    // Where a password the events check is kept, and whose it is.
    struct TSenhaGuardada;
    // Whether the request's work was committed.
    bool Efetivou() const { return efetivou_; }
    // The identity of the request's unit of work when its commit lost its
    // answer and the database could not be asked ("" otherwise): not known
    // whether it was stored.
    const std::string& EmDuvida() const { return emDuvida_; }
    // Whether the database holds the unit `identidade` of an earlier request
    // whose commit stayed in doubt, asked on this request's connection. Once
    // answered, the unit is no longer kept to be told at the terminal.
    dbunit::TAnswer Pergunta(const std::string& identidade);

    // Runs the text as one EXECUTE BLOCK and commits, keeping `resposta` for
    // the request's resend: "SUCESSO"; an empty text: "A requisição está
    // vazia". A failure is rolled back and raised.
    std::string ExecutaScriptRest(const std::string& script, const std::string& resposta);

    // How long the reply of a write is kept in respostas_app (its resend is
    // recognised within TGravacoesSemResposta::PrazoDoReenvio of it).
    static constexpr std::chrono::hours GuardaDasRespostas{24};
    // The write, once stored, keeps its reply in respostas_app under
    // `resumo` (the request's digest, TGravacoesSemResposta::Resumo); its
    // row of gravacoes_app gets its code now (Gravacao). When the database
    // cannot give it, the write commits nothing (its event answers its own
    // failure): a write is never stored without its reply's record.
    void GuardaResposta(std::string resumo);
    // The code of the write's row of gravacoes_app (0 until known).
    int64_t Gravacao() const { return gravacao_; }
    // The reply kept for the last write of the request `resumo` whose phone
    // never acknowledged it, within TGravacoesSemResposta::PrazoDoReenvio,
    // leaving out those `recebida` knows acknowledged; with how long ago it
    // was stored. Raises when the database could not be asked (out of
    // reach): whether the request resends a write is not known, and nothing
    // must be done. On a structure of another version it finds nothing and
    // the write commits nothing (its event answers its own refusal).
    struct TRespostaGuardada {
        int64_t Gravacao;
        std::string Resposta;
        std::chrono::seconds Idade;
    };
    std::optional<TRespostaGuardada> RespostaGuardada(const std::string& resumo,
                                                      const std::function<bool(int64_t)>& recebida);

private:
    TPoolConexoes::TEmprestimo emprestimo_;  // first: given back after everything made on it
    TEsperasPorBloqueio& esperas_;
    const std::function<bool()> clienteEspera_;
    const TClienteRest cliente_;
    bool bloqueado_ = false;  // the event met a row another transaction holds
    bool efetivou_ = false;
    bool semRegistro_ = false;  // the write would lack its look-up or its record: never committed
    std::string emDuvida_;
    std::string responsavel_;  // of a write (Responsavel)
    std::string resumo_;       // of the request, to keep its reply (GuardaResposta)
    int64_t gravacao_ = 0;
    // The request being answered, for its unit's description.
    const TEventoRest* evento_ = nullptr;
    const TParametrosRest* parametros_ = nullptr;

public:
    TDbConnection& Banco;
    TDbTransaction transacao{Banco};
    TDbQuery qmuda{Banco, &transacao};
    TDbScript qScriptSQL{Banco, &transacao};
    TComandaAberta comanda{Banco, transacao};

private:
    // Commits the request's work, the last thing it does, unless its client
    // is gone by now (it closed or reset its connection): then nothing is
    // stored (Atende rolls back) and EClienteFoiEmbora is raised, so the
    // request the client sends again is stored once. The work is recorded
    // first in gravacoes_app, in the same transaction, and `resposta`, the
    // reply the event gives once stored, in respostas_app (GuardaResposta).
    void Efetiva(const std::string& resposta);
    // Who asks for the request's write: the waiter (named by the order, or
    // the one logged in last from the phone) and the phone's address,
    // "garçom 1, app 10.0.0.23".
    std::string Responsavel() const;
    // Names the one who asks and the terminal in the transaction, for the
    // database's own records (a cancelled line's RESPONSAVEL and TERMINAL):
    // before a deletion and a script.
    void Identifica();
    void ExcluiLinha(const std::string& codigo, const std::string& resposta);
    // The two delete events: "OK", "Código não informado!", or the event's
    // own failure text for the code.
    std::string ExcluiLinhaPedida(const TParametrosRest& p,
                                  const std::function<std::string(const std::string&)>& falha);
    // Stores every line of the order, or none (raises).
    void GravaPedido(const TScriptPedido& script, const std::string& resposta);
    // The order of the parameter `sql` stored: "OK", or the failure text of
    // the order events (with the field to change, when one is named); in
    // the JSON's "resposta" when `json`.
    std::string ConfirmaScript(const TParametrosRest& p, bool json);
    // The body `escreve` writes, or {"erro": falha} when the database refuses
    // it (a connection lost, a structure of another version); a body with no
    // room left or abandoned is the server's to answer.
    TCorpoHttp Lista(const char* falha, const std::function<void(TCorpoHttp&)>& escreve);
    // The members of sincronizardados, one array of rows each, in one object.
    void EscreveSincronizacao(TCorpoHttp& corpo);
    // Every row of `sql` as an array of objects (see TMembro) written to the
    // body row by row: one row (its photos) is held at a time.
    void EscreveLinhas(TCorpoHttp& corpo, const std::string& sql, const std::vector<TMembro>& membros);
    // Value of a column of the settings row ("" without the row).
    std::string Configuracao(const char* coluna);
    // Whether `digitada` matches the password of the row `codigo` stored
    // (a hash, or an old value kept in the clear, which is then replaced by
    // its hash). Raises ESenhaEmEspera, checking nothing, while the client
    // must wait after wrong answers; the answer counts for the next tries.
    bool SenhaConfere(const TSenhaGuardada& senha, const std::string& codigo, const std::string& digitada,
                      const std::string& guardada);
    // Rolls back the request's work after the failure `e`, noting a row
    // another transaction holds; the connection is kept for later requests.
    void Desfaz(const std::exception& e);
    // Rolls back the request's work; the connection is closed at the end
    // only when even that fails.
    void DesfazTudo();
};
