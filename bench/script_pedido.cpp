// Reading the order script of the waiters' app: a script the form refuses at
// its first tokens (a run of "(") beside a plain order of the same size
// (lines of the app's insert), at 256 KiB and 1 MiB, and the refused one at
// 4 MiB too.
// Targets: the time per byte does not grow with the size (linear), a refused
// script costs no more than a plain order of its size, and the heap at its
// peak ("pico") holds no more than a few bytes per byte of script
// ("pico_por_byte" below 5 for the plain order; a refused one takes almost
// nothing).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/Exception.h"
#include "pos/rest/uScriptPedido.h"

namespace {

std::atomic<long long> emUso{0}, pico{0};

void Conta(void* p) {
    const long long agora = emUso += static_cast<long long>(malloc_usable_size(p));
    long long anterior = pico.load();
    while (agora > anterior && !pico.compare_exchange_weak(anterior, agora)) {
    }
}

void* Aloca(std::size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    Conta(p);
    return p;
}

void Libera(void* p) {
    if (p == nullptr) return;
    emUso -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

// A plain order of about `bytes`: the app's line with an observation.
std::string Pedido(size_t bytes) {
    const std::string linha = "INSERT INTO pedidotemp (cliente, garcon, produto, quantidade, obs) VALUES (5, 1, 10, 1, '" +
                              std::string(150, 'x') + "');\n";
    std::string script;
    while (script.size() + linha.size() <= bytes) script += linha;
    return script;
}

void BM_ScriptPedido(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(1)) * 1024;
    const bool recusado = state.range(0) == 0;
    const std::string script = recusado ? std::string(bytes, '(') : Pedido(bytes);
    long long maiorPico = 0;
    for (auto _ : state) {
        pico = emUso.load();
        const long long antes = pico;
        try {
            TScriptPedido lido(script);
            benchmark::DoNotOptimize(lido.Insercoes().size());
        } catch (const Exception&) {
            if (!recusado) state.SkipWithError("o pedido comum foi recusado");
        }
        maiorPico = std::max(maiorPico, pico.load() - antes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * script.size()));
    state.counters["pico"] = static_cast<double>(maiorPico);
    state.counters["pico_por_byte"] = static_cast<double>(maiorPico) / static_cast<double>(script.size());
}

} // namespace

void* operator new(std::size_t n) { return Aloca(n); }
void* operator new[](std::size_t n) { return Aloca(n); }
void operator delete(void* p) noexcept { Libera(p); }
void operator delete[](void* p) noexcept { Libera(p); }
void operator delete(void* p, std::size_t) noexcept { Libera(p); }
void operator delete[](void* p, std::size_t) noexcept { Libera(p); }

// A plain order of 4 MiB would pass the most lines an order may have.
BENCHMARK(BM_ScriptPedido)
    ->ArgNames({"comum", "KiB"})
    ->Args({0, 256})
    ->Args({0, 1024})
    ->Args({0, 4096})
    ->Args({1, 256})
    ->Args({1, 1024})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
