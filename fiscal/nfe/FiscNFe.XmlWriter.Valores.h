#pragma once
// What the writer's groups ask of their amounts: a group or field is written
// only when its amount, or one of its amounts, is above zero.
#include <initializer_list>

#include "platform/Currency.h"

inline bool ValorPositivo(Currency v) { return v > 0; }

inline bool AlgumValorPositivo(std::initializer_list<Currency> valores) {
    for (Currency v : valores)
        if (v > 0) return true;
    return false;
}
