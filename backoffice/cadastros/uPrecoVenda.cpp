/*
 * Computes the sale price by the header's formula, and refuses any tax load that is not below 100,
 * NaN included.
 */
#include "backoffice/cadastros/uPrecoVenda.h"

std::optional<Currency> PrecoVenda(Currency custo, double lucro, double carga) {
    if (!(carga < 100)) return std::nullopt;
    return Currency::FromDouble(custo.ToDouble() * (lucro + 100) / (100 - carga)).Round(2);
}
