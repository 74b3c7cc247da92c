#pragma once
// Gives the memory the HTTP server's threads freed back to the system. The
// heap keeps what a thread freed for that thread's later use, in one arena
// of many, and grows its own limits after freeing a large block: a server
// that once answered a large reply, read a large form or held thousands of
// request heads would otherwise keep that memory for good. So:
// - the heap's limits are fixed (blocks from 256 KB on are mappings of their
//   own, given back when freed; a free top of a heap over 1 MB is given
//   back), for the whole process, when the first server starts;
// - after a request that moved more than a little (its body or its reply),
//   the free pages of every arena go back at once;
// - the buffers the connections freed (closed, or done with a reply sent
//   from a file) are counted, and given back each time they add up to a
//   few megabytes.
#include <atomic>
#include <cstddef>

class TDevolucaoMemoria {
public:
    TDevolucaoMemoria();
    TDevolucaoMemoria(const TDevolucaoMemoria&) = delete;
    TDevolucaoMemoria& operator=(const TDevolucaoMemoria&) = delete;

    // A request that moved `bytes` (body and reply) ended and freed them.
    void RequisicaoTerminou(size_t bytes);
    // A connection freed `bytes` of its buffers.
    void BuffersLiberados(size_t bytes);

    // A request from this size on has its memory given back at its end.
    static constexpr size_t MuitoPorRequisicao = 64 * 1024;
    // What the connections freed is given back from this sum on.
    static constexpr size_t MuitoEmBuffers = 4 * 1024 * 1024;

private:
    static void Devolve();

    std::atomic<size_t> liberado_{0};
};
