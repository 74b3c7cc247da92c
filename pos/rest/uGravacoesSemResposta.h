#pragma once
// The writes of the REST server stored for a client that never got their
// reply: it left while their commit was on its way (its connection closed,
// reset or shut its sending side before the reply went out), or its phone's
// TCP did not acknowledge the whole reply within the app's time-out, or its
// connection ended with the reply unacknowledged (a phone whose Wi-Fi went
// quiet sends no FIN or RST: its reply sits in the server's buffer). The
// phone shows a failure or its time-out, and the waiter sends the same
// request again. Each such unit is remembered for a while with the reply it
// would have had, by the request's exact bytes (its event and every field:
// the waiter, the tab and the lines of an order, the line of a deletion...);
// the same request arriving within that time is its resend, answered with
// that reply, with nothing done again. A unit whose reply the phone's TCP
// acknowledged is not remembered: the same request sent after it is a new
// order and is done. A reply written is watched until that is known
// (AConfirmar).
//
// This memory is a cache: the database keeps every write's reply with the
// write (respostas_app), and whether it was acknowledged; a request it does
// not remember is looked up there (Guardada), so a resend after a restart,
// a power cut or past the memory's time is answered the same.
//
// A request that arrives while another of the same bytes is still on its
// way, or its reply still watched, is not judged on a guess: it waits for
// the other's outcome, whatever its address (a phone that rejoined the
// Wi-Fi, or two phones sending the same round). The requests of one request's
// bytes wait in the order they arrived, each woken alone when its turn may
// have come, so none waits longer than those before it take; one that gives
// up meanwhile (its client gone, the server stopping) or fails leaves its
// place to the next, and the requests of other bytes never wait on them.
// Stored and its reply not
// received: it is that unit's resend, answered so; received, refused or
// rolled back: it runs as any request. The wait ends by the other client's
// time-out at the latest (sooner when its connection is known dead), which
// comes before this request's own; at once when the other's connection is
// silent (its retransmissions unanswered, TVigiaRecebimento): its client has
// not received that reply, and this request is its resend. A healthy
// connection's client acknowledges within a round trip. Resends of one unit
// arriving at once are each answered so, as is any that arrived before the
// reply of one of them was acknowledged by its client.
//
// A unit whose commit stayed in doubt (its answer lost and the database out
// of reach) is remembered too, with its identity and the reply it has when
// stored, for as long as the doubt stands (neither its time nor the count of
// units forgets it): its client was told it is not known yet, and the same
// request sent again, however late, is its resend. The database is asked
// first: stored, the resend is answered so, with nothing done again; not
// stored, it runs as a new request; still out of reach, the doubt stands.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "pos/rest/uCamposHttp.h"

class TGravacoesSemResposta {
public:
    using TRelogio = std::chrono::steady_clock;

    // How long a unit is remembered here once its reply is known not to have
    // reached its client, and how many at most, besides those in doubt (the
    // oldest are forgotten first): the waiter, told the order failed, most
    // often sends it again within a few minutes. A unit forgotten is looked
    // up in the database.
    static constexpr std::chrono::minutes Validade{5};
    static constexpr size_t Maximo = 1000;
    // How long after its write a request of the same bytes may be its
    // resend, here and in the database: the app resends while the waiter
    // holds the phone. Later, the same bytes are a new request (a table's
    // next bill asked by the same waiter hours later), whether or not the
    // earlier reply was acknowledged. A unit in doubt is asked of the
    // database however late: its client was told to send it again.
    static constexpr std::chrono::hours PrazoDoReenvio{1};
    // How often a request waiting for its turn asks whether it still waits.
    static constexpr std::chrono::milliseconds PassoDaEspera{100};

    TGravacoesSemResposta() = default;
    TGravacoesSemResposta(const TGravacoesSemResposta&) = delete;
    TGravacoesSemResposta& operator=(const TGravacoesSemResposta&) = delete;

private:
    class TLugar;  // a request's place among those waiting for their turn

public:
    // A request that writes, of the event `evento` with the fields `campos`,
    // which arrived whole at `chegada`, while the object lives. Made on the
    // request's worker, it waits while a request of the same bytes is
    // running, or the reply of one is watched, or one that arrived before it
    // still waits. `espera` (when given) is asked every PassoDaEspera while
    // it waits, and as its turn comes: once it says no (its client is gone,
    // the server stops), the request gives its place up and raises
    // EClienteFoiEmbora.
    class TVez {
    public:
        TVez(TGravacoesSemResposta& gravacoes, const std::string& evento, const TCamposHttp::TCampos& campos,
             TRelogio::time_point chegada, const std::function<bool()>& espera = {});
        ~TVez();
        TVez(const TVez&) = delete;
        TVez& operator=(const TVez&) = delete;

        // The reply of the unit this request resends, when it resends one:
        // it is answered with it, and nothing is done.
        const std::optional<std::string>& Reenvio() const { return reenvio_; }
        // The write (gravacoes_app CODIGO) whose reply Reenvio is.
        int64_t Gravacao() const { return gravacao_; }
        // The request's digest (SHA-256 of its event and fields, in hexadecimal).
        std::string Resumo() const;
        // Tells, while this object's memory lives, whether a request of the
        // same bytes waits for the judgement of a reply (for the reply this
        // request writes: TRecebimentoHttp).
        std::function<bool()> ReenvioEspera() const;
        // Not remembered here, the request's unit was found in the database,
        // stored `idade` ago and never acknowledged: this request is its
        // resend (Reenvio), and it is remembered again.
        void Guardada(int64_t gravacao, std::string resposta, std::chrono::seconds idade, std::string descricao);
        // The identity of the unit this request resends when its commit
        // stayed in doubt ("" otherwise): the caller asks the database and
        // tells the answer (Gravada, NaoGravada); with neither, the doubt
        // stands and the request does nothing.
        const std::string& Duvida() const { return duvida_; }
        // The unit in doubt is stored: this request is its resend (Reenvio).
        void Gravada();
        // It is not: forgotten, this request runs as a new one.
        void NaoGravada();
        // That reply is handed to the resend's client, still waiting: the
        // resend is written to pdv.log. What is returned is told whether the
        // client received it: then a request arriving from then on is a new
        // one; otherwise the unit waits for the next resend.
        std::function<void(bool recebida)> Respondida();
        // `gravacao`: the unit's row of gravacoes_app, in the three below.
        // The request stored its unit and its reply goes to its client: what
        // is returned is told whether the client received it (then nothing
        // is remembered); otherwise the unit is remembered with `resposta`,
        // as by SemResposta. Until told, a request of the same bytes waits.
        std::function<void(bool recebida)> AConfirmar(std::string resposta, std::string descricao, int64_t gravacao = 0);
        // The request stored its unit but its client is gone: remembered with
        // `resposta`, the reply it would have had; `descricao` names it in the
        // log ("confpedido do garçom 1 para a comanda 5").
        void SemResposta(std::string resposta, std::string descricao, int64_t gravacao = 0);
        // The request's unit `identidade` stayed in doubt: remembered with
        // `resposta`, the reply it has when stored.
        void EmDuvida(std::string resposta, std::string identidade, std::string descricao, int64_t gravacao = 0);

    private:
        // Waits, under `lock`, in its place `lugar` for this request's turn
        // (see above); raises EClienteFoiEmbora when `espera` says no.
        void Espera(std::unique_lock<std::mutex>& lock, TLugar& lugar, const std::function<bool()>& espera);
        // Whether its request is a resend, known once its turn came (under the lock).
        void Decide(TRelogio::time_point chegada);

        TGravacoesSemResposta& gravacoes_;
        const std::string chave_;
        std::optional<std::string> reenvio_;
        std::string duvida_;
        std::string respostaSeGravada_;  // of the unit in doubt
        int64_t gravacaoSeGravada_ = 0;
        int64_t gravacao_ = 0;
        uint64_t numero_ = 0;  // among the requests running
    };

private:
    struct TUnidade {
        std::string Resposta;
        std::string Descricao;
        TRelogio::time_point Gravada;
        std::optional<TRelogio::time_point> Respondida;  // to a resend
        std::string Identidade;  // of a unit whose commit is in doubt ("": stored)
        int64_t Gravacao = 0;   // its row of gravacoes_app
        TRelogio::time_point Lembrada{};  // its place in ordem_
    };
    // A reply watched: of a unit stored (TVez::AConfirmar), remembered when
    // not received; or of a resend (TVez::Respondida), its unit no longer
    // answered so once received.
    struct TAConfirmar {
        uint64_t Numero;
        std::optional<TUnidade> Unidade;  // stored with this reply
        TRelogio::time_point Reenviada{};  // of a resend: the Gravada of its unit
        TRelogio::time_point Entregue{};   // of a resend: when its reply was handed
    };
    using TChave = std::string;  // SHA-256 of the request's event and fields

    static TChave Chave(const std::string& evento, const TCamposHttp::TCampos& campos);
    // Remembers the unit `chave` (under the lock).
    void Lembra(const TChave& chave, TUnidade unidade);
    // Puts the unit `chave` last in the order of forgetting (under the lock).
    void Enfileira(const TChave& chave, TUnidade& unidade);
    // Watches the reply of the request `numero` (under the lock): what is
    // returned tells whether it was received.
    std::function<void(bool)> Vigia(const TChave& chave, TAConfirmar aConfirmar);
    // The watch of the reply `numero` of the unit `chave` ended (under the lock).
    void Confirmou(const TChave& chave, uint64_t numero, bool recebida);
    // Wakes the first request waiting for its turn on `chave`, if any (under the lock).
    void Chama(const TChave& chave);
    // Forgets the units past their time (under the lock).
    void Expira(TRelogio::time_point agora);

    std::mutex mutex_;
    std::multimap<TChave, uint64_t> emCurso_;  // by the number of each request
    // The requests waiting for their turn, of the digests that have any, in
    // the order they arrived: each is woken through its own variable.
    std::map<TChave, std::list<std::condition_variable*>> fila_;
    uint64_t numerados_ = 0;
    std::map<TChave, TUnidade> unidades_;
    std::multimap<TChave, TAConfirmar> aConfirmar_;
    std::deque<std::pair<TRelogio::time_point, TChave>> ordem_;  // of remembering, oldest first
};
