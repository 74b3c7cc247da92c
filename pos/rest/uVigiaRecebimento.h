#pragma once
// Watches whether the client of a connection received the replies written on
// it that ask so (TRecebimentoHttp), each by its own last byte: a reply is
// received once the client's TCP acknowledged every byte the connection
// carried up to that reply's end (TCP_INFO's count of acknowledged bytes,
// against the reply's end counted from the connection's first byte). So a
// later reply on the same connection, the client's next request, the
// connection's idle deadline or a close by the server decide nothing: the
// watch holds a descriptor of its own for the socket, which stays (its
// bytes retransmitted by the system) until every reply watched is told.
// Not received: its time (Prazo) passed first, or the connection died (reset,
// given up by the system) with bytes of it unacknowledged, or the connection
// is silent (its retransmissions unanswered) while the same request came
// again, which is then its resend (TRecebimentoHttp::ReenvioEspera). While a
// connection is healthy its client's acknowledgement comes within a round
// trip, and a request of the same bytes waits for it. The socket is
// looked at once right away and then at growing intervals, never blocking,
// on the connection's thread. A reply still watched when the object goes
// (the server stopping) is told by what was acknowledged by then.
//
// A reply told not received must never reach its client afterwards (its
// resend is answered from the record without storing it again): while a
// reply is watched the socket is set to be reset at its last close (SO_LINGER
// {1, 0}), which drops what the system still had to send or retransmit,
// where a plain close or a shutdown would keep retransmitting it. That holds
// for a close by the server, a stop and a killed process alike (the system
// closes a dying process's sockets as close does). Once every reply watched
// was received the setting goes back to the default, and a close after them
// ends with a FIN behind what was written. A reply told not received while
// the connection is open ends it at once: every reply still unacknowledged
// on it is then not received (its bytes come after the lost one's), the
// watch lets its descriptor go and the connection is told to close.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>

#include "pos/rest/uRecebimentoHttp.h"

class TVigiaRecebimento : public std::enable_shared_from_this<TVigiaRecebimento> {
public:
    // The bytes the client of the socket `descritor` acknowledged so far
    // (nothing when the system does not say).
    static std::optional<uint64_t> Acusados(int descritor);

    // For the socket `descritor`, whose client had acknowledged `base` bytes
    // before anything was written on it; on the connection's `executor`.
    // `fechaConexao` closes the connection (called on the executor when a
    // reply is told not received).
    TVigiaRecebimento(boost::asio::any_io_executor executor, int descritor, uint64_t base,
                      std::function<void()> fechaConexao);
    ~TVigiaRecebimento();
    TVigiaRecebimento(const TVigiaRecebimento&) = delete;
    TVigiaRecebimento& operator=(const TVigiaRecebimento&) = delete;

    // Whether it can take another reply: it holds its descriptor, and has
    // replies to watch.
    bool Vigiando() const { return descritor_ >= 0 && !aConfirmar_.empty(); }
    // Watches `recebimento`, the reply that ends at the connection's byte
    // `fim` (counted from the first written on it).
    void Vigia(uint64_t fim, std::shared_ptr<TRecebimentoHttp> recebimento);
    // The connection closes: the socket is shut both ways through the
    // watch's descriptor (the connection's own may be closed already, by
    // its deadline), so its client reads the end after the replies instead
    // of writing into a connection nobody reads.
    void Fecha();

private:
    // Tells the replies known by now; watches again a while later for the others.
    void Confere();
    // Tells every reply still watched by what was acknowledged and lets the
    // descriptor go; the socket is reset at its last close unless all of them
    // were received.
    void Encerra();
    // A reply was not received: tells every reply still watched so, lets the
    // descriptor go and has the connection closed (reset).
    void Perde();

    int descritor_;  // of its own, for the connection's socket (-1: none)
    const uint64_t base_;
    const std::function<void()> fechaConexao_;
    std::vector<std::pair<uint64_t, std::shared_ptr<TRecebimentoHttp>>> aConfirmar_;
    boost::asio::steady_timer vigia_;
    std::chrono::milliseconds passo_{};
    bool armado_ = false;  // a look is due
};
