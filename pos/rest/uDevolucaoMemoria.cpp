#include "pos/rest/uDevolucaoMemoria.h"

#include <malloc.h>

#include <mutex>

namespace {

constexpr int Mapeado = 256 * 1024;
constexpr int TopoDevolvido = 1024 * 1024;

} // namespace

TDevolucaoMemoria::TDevolucaoMemoria() {
    static std::once_flag limites;
    std::call_once(limites, [] {
        mallopt(M_MMAP_THRESHOLD, Mapeado);
        mallopt(M_TRIM_THRESHOLD, TopoDevolvido);
    });
}

void TDevolucaoMemoria::RequisicaoTerminou(size_t bytes) {
    if (bytes >= MuitoPorRequisicao) Devolve();
}

void TDevolucaoMemoria::BuffersLiberados(size_t bytes) {
    if (liberado_.fetch_add(bytes) + bytes < MuitoEmBuffers) return;
    // Of the threads that see the sum pass the mark, the one that takes it gives it back.
    if (liberado_.exchange(0) >= MuitoEmBuffers) Devolve();
}

void TDevolucaoMemoria::Devolve() { malloc_trim(0); }
