#pragma once
// Gives the memory the HTTP server's threads freed back to the system. The
// heap keeps what a thread freed for that thread's later use, in one arena
// of many, and grows its own limits after freeing a large block: a server
// that once answered a large reply, read a large form or held thousands of
// request heads would otherwise keep that memory for good. So:
// - the heap's limits are fixed (blocks from 256 KB on are mappings of their
//   own, given back when freed; a free top of a heap over 1 MB is given
//   back), for the whole process, when the first server starts;
// - what the large requests moved (their bodies and replies) and the
//   buffers the connections freed (closed, or done with a reply sent from a
//   file) are counted, and a thread of its own gives the free pages of every
//   arena back, at most once every Intervalo, when they add up to a
//   megabyte or more. A request pays nothing for it, and a busy server
//   gives its memory back a few times a minute at most, not after each
//   request.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

class TDevolucaoMemoria {
public:
    TDevolucaoMemoria();
    ~TDevolucaoMemoria();
    TDevolucaoMemoria(const TDevolucaoMemoria&) = delete;
    TDevolucaoMemoria& operator=(const TDevolucaoMemoria&) = delete;

    // A request, or a connection's buffers, freed `bytes`.
    void Liberou(size_t bytes);

    // A request from this size on (its body and reply) is counted.
    static constexpr size_t MuitoPorRequisicao = 64 * 1024;
    // What was freed is given back from this sum on.
    static constexpr size_t Muito = 1024 * 1024;
    static constexpr std::chrono::milliseconds Intervalo{1000};

private:
    void Vigia();

    std::atomic<size_t> liberado_{0};
    std::mutex mutex_;
    std::condition_variable fim_;
    bool terminando_ = false;
    std::thread vigia_;
};
