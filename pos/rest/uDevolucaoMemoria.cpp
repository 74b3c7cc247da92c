/*
 * Fixes the heap limits once per process, then a thread trims all arenas each Intervalo once
 * Liberou's reported bytes reach Muito; the destructor stops and joins it.
 */
#include "pos/rest/uDevolucaoMemoria.h"

#include <malloc.h>

namespace {

constexpr int Mapeado = 256 * 1024;
constexpr int TopoDevolvido = 1024 * 1024;

} // namespace

TDevolucaoMemoria::TDevolucaoMemoria() {
    static std::once_flag limites;
    // Once per process: a second instance leaves the limits as they are.
    std::call_once(limites, [] {
        mallopt(M_MMAP_THRESHOLD, Mapeado);
        mallopt(M_TRIM_THRESHOLD, TopoDevolvido);
    });
    vigia_ = std::thread([this] { Vigia(); });
}

TDevolucaoMemoria::~TDevolucaoMemoria() {
    {
        std::lock_guard lock(mutex_);
        terminando_ = true;
    }
    fim_.notify_one();
    vigia_.join();
}

void TDevolucaoMemoria::Liberou(size_t bytes) { liberado_ += bytes; }

void TDevolucaoMemoria::Vigia() {
    std::unique_lock lock(mutex_);
    while (!fim_.wait_for(lock, Intervalo, [this] { return terminando_; })) {
        const size_t liberado = liberado_;
        // Below Muito the count keeps adding up for later turns.
        if (liberado < Muito) continue;
        liberado_ -= liberado;  // what is freed meanwhile counts for the next turn
        malloc_trim(0);
    }
}
