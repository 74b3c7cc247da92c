// Speed of the state registration check: 10,000 numbers of all 27 states, half
// of them with a wrong check digit (target under 5 ms).
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "fiscal/base/FiscDFeUtil.h"

namespace {

// The 27 samples are cycled by i % 27. For example, i = 28 picks AL again, and i = 27 picks AC.
std::vector<std::pair<std::string, std::string>> DezMilInscricoes() {
    const std::pair<const char*, const char*> exemplos[] = {
        {"AC", "0100482300112"}, {"AL", "240000048"},      {"AP", "030123459"},   {"AM", "999999990"},
        {"BA", "100000306"},     {"CE", "060000015"},      {"DF", "0730000100109"}, {"ES", "999999990"},
        {"GO", "109876547"},     {"MA", "120000385"},      {"MT", "00130000019"}, {"MS", "280000006"},
        {"MG", "0623079040081"}, {"PA", "159999995"},      {"PB", "060000015"},   {"PR", "1234567850"},
        {"PE", "032141840"},     {"PI", "012345679"},      {"RJ", "99999993"},    {"RN", "200400401"},
        {"RS", "2243658792"},    {"RO", "00000000625213"}, {"RR", "240066281"},   {"SC", "251040852"},
        {"SP", "110.042.490.114"}, {"SE", "271234563"},    {"TO", "29010227836"},
    };
    std::vector<std::pair<std::string, std::string>> r;
    for (int i = 0; i < 10000; ++i) {
        const auto& [uf, ie] = exemplos[i % std::size(exemplos)];
        std::string numero = ie;
        // On odd indices the last digit is raised by one modulo 10, so 9 becomes 0 and SP's final
        // 4 becomes 5. Because 27 is odd, each state gets both the altered and the unaltered form
        // over the run.
        if (i % 2 == 1) numero.back() = static_cast<char>('0' + (numero.back() - '0' + 1) % 10);
        r.emplace_back(uf, numero);
    }
    return r;
}

void BM_DezMilInscricoesEstaduais(benchmark::State& state) {
    const auto inscricoes = DezMilInscricoes();
    for (auto _ : state) {
        int validas = 0;
        // The result of ValidarIE is added as an int, so validas counts the accepted numbers.
        // DoNotOptimize keeps the loop from being dropped.
        for (const auto& [uf, ie] : inscricoes) validas += ValidarIE(ie, uf);
        benchmark::DoNotOptimize(validas);
    }
}
BENCHMARK(BM_DezMilInscricoesEstaduais)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
