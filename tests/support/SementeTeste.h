#pragma once
// The randomized tests' knobs from the environment, and their seed: printed
// and recorded in the test report, so that PDV_SEMENTE replays a run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

// The number in the environment variable `nome`, or `padrao` when unset.
inline unsigned long Ambiente(const char* nome, unsigned long padrao) {
    const char* v = std::getenv(nome);
    return v && *v ? std::strtoul(v, nullptr, 10) : padrao;
}

// PDV_SEMENTE when set, else a fresh seed; `teste` names it in the output.
inline unsigned long SementeDoTeste(const char* teste) {
    const unsigned long semente = Ambiente("PDV_SEMENTE", std::random_device{}());
    ::testing::Test::RecordProperty("semente", std::to_string(semente));
    std::printf("%s: semente %lu (repita com PDV_SEMENTE=%lu)\n", teste, semente, semente);
    return semente;
}
