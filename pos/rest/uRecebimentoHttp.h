#pragma once
// Whether a client received a reply, as its TCP tells: a reply written is in
// the kernel's buffer, not on the phone, and a phone whose Wi-Fi went quiet
// (no FIN, no RST) never gets it. A reply that carries one is watched by
// TServidorHttp once written: received when the client's TCP acknowledged
// every byte of it before `Prazo` (the time its client waits for a reply);
// not received when that time passes first, or its connection ends (closed,
// reset, the server stopping) with bytes of it unacknowledged, or it is never
// written; or its connection is silent (the system retransmits its bytes
// unanswered) while the same request came again on another connection,
// which is then its resend (`ReenvioEspera` tells whether one waits). Told
// exactly once, on the thread that found it; one never told tells "not
// received" when it goes.
#include <chrono>
#include <functional>
#include <utility>

class TRecebimentoHttp {
public:
    using TRelogio = std::chrono::steady_clock;

    TRecebimentoHttp(TRelogio::time_point prazo, std::function<void(bool recebida)> aviso,
                     std::function<bool()> reenvioEspera = {})
        : prazo_(prazo), aviso_(std::move(aviso)), reenvioEspera_(std::move(reenvioEspera)) {}
    TRecebimentoHttp(const TRecebimentoHttp&) = delete;
    TRecebimentoHttp& operator=(const TRecebimentoHttp&) = delete;
    ~TRecebimentoHttp() { Avisa(false); }

    // Whether it is still to be told.
    explicit operator bool() const { return static_cast<bool>(aviso_); }
    TRelogio::time_point Prazo() const { return prazo_; }
    // Whether a request of the same bytes waits for this judgement.
    bool ReenvioEspera() const { return reenvioEspera_ && reenvioEspera_(); }
    // Tells it (the first time only).
    void Avisa(bool recebida) {
        if (auto aviso = std::exchange(aviso_, nullptr)) aviso(recebida);
    }

private:
    const TRelogio::time_point prazo_;
    std::function<void(bool)> aviso_;
    const std::function<bool()> reenvioEspera_;
};
