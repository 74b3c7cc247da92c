#pragma once
// The TCP sockets the client library opens for one connection of ours. The
// library opens and owns them and tells nothing of them, yet its connect()
// has no limit of its own (the system's retries last about two minutes on a
// network that drops the packets), so the connection gives up the ones of an
// attempt it abandons and sets the deadlines of the ones it keeps.
//
// They are known by the thread that opens them: the library connects on the
// thread that attaches, and while a TServerSockets watches a thread, each
// connect() made there is noted in it. A socket of another thread, or of
// another connection, is never touched. Each is held through a descriptor of
// our own, so a number the library closes and another thread reuses is never
// taken for it.
#include <mutex>
#include <vector>

class TServerSockets {
public:
    TServerSockets() = default;
    ~TServerSockets();
    TServerSockets(const TServerSockets&) = delete;
    TServerSockets& operator=(const TServerSockets&) = delete;

    // While alive, the sockets the thread that made it connects are noted in
    // `sockets`.
    class TWatch {
    public:
        explicit TWatch(TServerSockets& sockets);
        ~TWatch();
        TWatch(const TWatch&) = delete;
        TWatch& operator=(const TWatch&) = delete;

    private:
        TServerSockets* previous_;
    };

    // Whether the server has sent something on one of them.
    bool Answered() const;

    // Shuts them down, which wakes the library's thread blocked on them at
    // once (a blocked connect() fails, a read ends); a connect() the watched
    // thread starts after this fails at once. The library closes its own.
    void Cut();

    // Gives each a deadline for its traffic: the system gives the connection
    // up when what was sent stays unacknowledged for `seconds`, or when the
    // server stops answering keep-alive probes for about as long. A
    // statement that runs long is not cut: the server's system answers the
    // probes meanwhile.
    void Deadline(int seconds);

    // Whether the system gave one of them up while retransmitting what the
    // server never acknowledged (its deadline ran out), as opposed to a
    // connection the server closed or reset.
    bool GaveUp() const;

    // For the thread watched, at each connect(): false when it is to fail,
    // the sockets being cut.
    bool Note(int fd);

private:
    mutable std::mutex mutex_;
    std::vector<int> fds_;  // our own descriptors of the sockets noted
    bool cut_ = false;
};
