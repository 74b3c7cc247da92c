#pragma once
// A wait on a condition the test expects to come true: asked every 5 ms,
// given up only at a bound that a hang meets (a two-core machine running the
// whole suite can take many seconds for what a quiet one does at once).
#include <chrono>
#include <functional>
#include <thread>

inline bool EsperaQue(const std::function<bool()>& condicao,
                      std::chrono::milliseconds prazo = std::chrono::seconds(120)) {
    const auto limite = std::chrono::steady_clock::now() + prazo;
    while (!condicao()) {
        if (std::chrono::steady_clock::now() > limite) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
