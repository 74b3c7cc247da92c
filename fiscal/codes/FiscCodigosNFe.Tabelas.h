#pragma once
// The two families of code converters shared by every code table of the fiscal
// layout. A table is constant data; the converters are pure functions over it.
//
// - Fixed table: an array of code texts indexed by the enumeration's ordinal.
// - Pair list: an array of (text, value) pairs read position by position; a value
//   may stand twice, a text may stand twice, values may be left out.
//
// Readers come in two kinds: strict (exact, case-sensitive comparison, raising
// EFiscException for an unknown text) and lenient (ASCII case-insensitive, the
// last matching position wins, an unknown text gives the value at position 0
// with ok false).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

template <class E>
struct TParCodigo {
    std::string_view texto;
    E valor;
};

namespace TabelasCodigos {

// Whole-text comparison ignoring ASCII letter case.
bool IgualSemCaixa(std::string_view a, std::string_view b);

// Raises EFiscException "Valor string inválido para <tipo>: <s>".
[[noreturn]] void ErroValorInvalido(std::string_view nomeTipo, std::string_view s);

// Forward by fixed table: the entry at the value's ordinal (empty outside it).
template <class E, std::size_t N>
std::string CodigoToStr(E valor, const std::string_view (&textos)[N]) {
    const auto i = static_cast<std::size_t>(valor);
    return i < N ? std::string(textos[i]) : std::string();
}

// Strict reverse by fixed table: the first entry equal to the whole text.
template <class E, std::size_t N>
bool TryStrToCodigo(std::string_view s, E& valor, const std::string_view (&textos)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (textos[i] == s) {
            valor = static_cast<E>(i);
            return true;
        }
    }
    return false;
}

template <class E, std::size_t N>
E StrToCodigo(std::string_view s, const std::string_view (&textos)[N], std::string_view nomeTipo) {
    E valor{};
    if (!TryStrToCodigo(s, valor, textos))
        ErroValorInvalido(nomeTipo, s);
    return valor;
}

// Lenient reverse over a fixed table, read as the pair list (textos[i], E(i)).
template <class E, std::size_t N>
E StrToCodigoSemCaixa(bool& ok, std::string_view s, const std::string_view (&textos)[N]) {
    std::optional<E> achado;
    for (std::size_t i = 0; i < N; ++i) {
        if (IgualSemCaixa(textos[i], s))
            achado = static_cast<E>(i);
    }
    ok = achado.has_value();
    return achado.value_or(static_cast<E>(0));
}

} // namespace TabelasCodigos

// Forward by pair list: the text of the last position holding the value; the
// empty text when none does.
template <class E, std::size_t N>
std::string EnumeradoToStr(E valor, const TParCodigo<E> (&lista)[N]) {
    std::string_view resultado;
    for (const auto& par : lista) {
        if (par.valor == valor)
            resultado = par.texto;
    }
    return std::string(resultado);
}

// Lenient reverse by pair list: the value of the last position whose text equals
// s ignoring letter case; otherwise the value at position 0 with ok false.
template <class E, std::size_t N>
E StrToEnumerado(bool& ok, std::string_view s, const TParCodigo<E> (&lista)[N]) {
    const TParCodigo<E>* achado = nullptr;
    for (const auto& par : lista) {
        if (TabelasCodigos::IgualSemCaixa(par.texto, s))
            achado = &par;
    }
    ok = achado != nullptr;
    return ok ? achado->valor : lista[0].valor;
}
