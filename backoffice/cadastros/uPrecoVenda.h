#pragma once
// The sale price of a product from its cost, profit margin and tax load:
// cost × (profit + 100) / (100 − tax load), rounded to cents half away from
// zero. A tax load of 100 % or more leaves no price: the price field keeps
// its value and the form shows MsgCargaTributos.
#include <optional>

#include "platform/Currency.h"

std::optional<Currency> PrecoVenda(Currency custo, double lucro, double carga);

inline constexpr const char* MsgCargaTributos =
    "O percentual de tributos deve ser menor que 100%. O preço de venda não foi recalculado.";
