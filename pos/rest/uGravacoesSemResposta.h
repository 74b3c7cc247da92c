#pragma once
// The writes of the REST server stored for a client that left while their
// commit was on its way (its connection closed, reset or shut its sending
// side before the reply went out): the phone shows a failure or its
// time-out, and the waiter sends the same request again. Each such unit is
// remembered for a while with the reply it would have had, by the request's
// exact bytes (its event and every field: the waiter, the tab and the lines
// of an order, the line of a deletion...); the same request arriving within
// that time is its resend, answered with that reply, with nothing done
// again. Only a unit whose reply never left is remembered: the same request
// sent after a reply was written is a new order and is done.
//
// A request that arrives while another of the same bytes is still on its
// way, whose client has left already, may be that client's resend: it waits
// for the other's outcome (stored unanswered: it is answered so; refused,
// rolled back or answered: it runs as any request). One whose client still
// waits is not resent by anybody, and the same request beside it runs at
// once (a round of the same items from two phones). Resends of one unit
// arriving at once are each answered so, as is any that arrived before the
// reply of one of them was handed to its client.
//
// A unit whose commit stayed in doubt (its answer lost and the database out
// of reach) is remembered too, with its identity and the reply it has when
// stored: its client was told it is not known yet, and the same request sent
// again is its resend. The database is asked first: stored, the resend is
// answered so, with nothing done again; not stored, it runs as a new request;
// still out of reach, the doubt stands.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "pos/rest/uCamposHttp.h"

class TGravacoesSemResposta {
public:
    using TRelogio = std::chrono::steady_clock;

    // How long a unit is remembered: the app's HTTP client gives up on a
    // reply within a minute, and the waiter, told the order failed, sends it
    // again from the table within a few minutes. Longer, a round of the same
    // items the same waiter sends for the same tab later in the night would
    // be taken for the resend of one stored unanswered, and not stored.
    static constexpr std::chrono::minutes Validade{5};
    // Units remembered at most (the oldest are forgotten first): a phone
    // that leaves during a commit is rare, and no client fills the memory.
    static constexpr size_t Maximo = 1000;

    TGravacoesSemResposta() = default;
    TGravacoesSemResposta(const TGravacoesSemResposta&) = delete;
    TGravacoesSemResposta& operator=(const TGravacoesSemResposta&) = delete;

    // A request that writes, of the event `evento` with the fields `campos`,
    // which arrived whole at `chegada`, while the object lives; `clienteEspera`
    // tells whether its client still waits (empty: nobody to ask). Made on
    // the request's worker, it waits while a request of the same bytes whose
    // client has left is running.
    class TVez {
    public:
        TVez(TGravacoesSemResposta& gravacoes, const std::string& evento, const TCamposHttp::TCampos& campos,
             TRelogio::time_point chegada, std::function<bool()> clienteEspera = {});
        ~TVez();
        TVez(const TVez&) = delete;
        TVez& operator=(const TVez&) = delete;

        // The reply of the unit this request resends, when it resends one:
        // it is answered with it, and nothing is done.
        const std::optional<std::string>& Reenvio() const { return reenvio_; }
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
        // resend is written to pdv.log, and a request arriving from now on
        // is a new one.
        void Respondida();
        // The request stored its unit but its client is gone: remembered with
        // `resposta`, the reply it would have had; `descricao` names it in the
        // log ("confpedido do garçom 1 para a comanda 5").
        void SemResposta(std::string resposta, std::string descricao);
        // The request's unit `identidade` stayed in doubt: remembered with
        // `resposta`, the reply it has when stored.
        void EmDuvida(std::string resposta, std::string identidade, std::string descricao);

    private:
        TGravacoesSemResposta& gravacoes_;
        const std::string chave_;
        std::optional<std::string> reenvio_;
        std::string duvida_;
        std::string respostaSeGravada_;  // of the unit in doubt
        uint64_t numero_ = 0;  // among the requests running
    };

private:
    struct TUnidade {
        std::string Resposta;
        std::string Descricao;
        TRelogio::time_point Gravada;
        std::optional<TRelogio::time_point> Respondida;  // to a resend
        std::string Identidade;  // of a unit whose commit is in doubt ("": stored)
    };
    using TChave = std::string;  // SHA-256 of the request's event and fields
    struct TEmCurso {
        uint64_t Numero;
        std::function<bool()> ClienteEspera;
    };

    static TChave Chave(const std::string& evento, const TCamposHttp::TCampos& campos);
    // Remembers the unit `chave` (under the lock).
    void Lembra(const TChave& chave, TUnidade unidade);
    // Forgets the units past their time (under the lock).
    void Expira(TRelogio::time_point agora);

    std::mutex mutex_;
    std::condition_variable terminou_;
    std::multimap<TChave, TEmCurso> emCurso_;
    uint64_t numerados_ = 0;
    std::map<TChave, TUnidade> unidades_;
    std::deque<std::pair<TRelogio::time_point, TChave>> ordem_;  // of remembering, oldest first
};
