/*
 * Turns a new vehicle's fuel code into its table description: CombDescricao reads tpComb whole as
 * a decimal integer via CodigoCombustivel and, for codes 1..18, returns that table entry,
 * otherwise tpComb unchanged.
 */
#include "fiscal/model/FiscNFe.Classes.Det.h"

#include <charconv>
#include <iterator>
#include <string_view>

namespace {

// Fuel descriptions by code (1..18).
constexpr std::string_view kCombustiveis[] = {
    "01 - ALCOOL",
    "02 - GASOLINA",
    "03 - DIESEL",
    "04 - GASOGENIO",
    "05 - GAS METANO",
    "06 - ELETRICO/FONTE INTERNA",
    "07 - ELETRICO/FONTE EXTERNA",
    "08 - GASOL/GAS NATURAL COMBUSTIVEL",
    "09 - ALCOOL/GAS NATURAL COMBUSTIVEL",
    "10 - DIESEL/GAS NATURAL COMBUSTIVEL",
    "11 - VIDE/CAMPO/OBSERVACAO",
    "12 - ALCOOL/GAS NATURAL VEICULAR",
    "13 - GASOLINA/GAS NATURAL VEICULAR",
    "14 - DIESEL/GAS NATURAL VEICULAR",
    "15 - GAS NATURAL VEICULAR",
    "16 - ALCOOL/GASOLINA",
    "17 - GASOLINA/ALCOOL/GAS NATURAL",
    "18 - GASOLINA/ELETRICO",
};

// The whole text read as an integer; 0 when it is not one.
int CodigoCombustivel(std::string_view texto) {
    int codigo = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), codigo);
    // A partial parse counts as failure: "2A" stops at 'A', so fim misses the end and the result
    // is 0.
    return (erro == std::errc() && fim == texto.data() + texto.size()) ? codigo : 0;
}

} // namespace

std::string TveicProd::CombDescricao() const {
    const int codigo = CodigoCombustivel(tpComb);
    constexpr int total = static_cast<int>(std::size(kCombustiveis));
    if (codigo >= 1 && codigo <= total)
        return std::string(kCombustiveis[codigo - 1]);
    return tpComb;
}
