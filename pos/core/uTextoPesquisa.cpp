/*
 * Turns a typed search text into the values that statements bind and the SQL conditions that bind
 * them. Each value helper trims and checks the text through TextoPesquisado first, so a rejected
 * character throws before anything is built.
 */
#include "pos/core/uTextoPesquisa.h"

#include "platform/Exception.h"
#include "platform/Utf8.h"
#include "pos/core/funcoesBanco.h"

#include <charconv>

std::string TextoPesquisado(const std::string& digitado) {
    constexpr const char* brancos = " \t\r\n\v\f";
    const size_t inicio = digitado.find_first_not_of(brancos);
    if (inicio == std::string::npos) return {};
    // A non-blank character exists here, so find_last_not_of cannot be npos; "  ab " gives inicio
    // 2, last 3, length 2.
    std::string texto = digitado.substr(inicio, digitado.find_last_not_of(brancos) - inicio + 1);
    if (const std::string fora = utf8::PrimeiroForaDoWin1252(texto); !fora.empty())
        throw Exception("A pesquisa tem um caractere que não pode ser pesquisado: \"" + fora +
                        "\". Os cadastros não guardam esse caractere; pesquise sem ele.");
    return texto;
}

int CodigoPesquisado(const std::string& digitado) {
    const std::string texto = TextoPesquisado(digitado);
    int codigo = 0;
    const char* fim = texto.data() + texto.size();
    const auto [p, erro] = std::from_chars(texto.data(), fim, codigo);
    // Trailing characters, overflow or an empty text all give 999999; "12a" stops parsing at 'a',
    // so p differs from fim.
    return erro == std::errc() && p == fim && !texto.empty() ? codigo : 999999;
}

std::string CodigoTexto(const std::string& texto) {
    std::string codigo;
    for (char c : TextoPesquisado(texto))
        if (c != ' ' && c != '.' && (c != '0' || !codigo.empty())) codigo += c;
    return codigo;
}

std::string CodigoComeca(const std::string& coluna) {
    const std::string valor = "cast(:valor as varchar(100))";
    return "(trim(leading '0' from " + coluna + ") starting with " + valor + " and " + valor + " <> '')";
}

namespace {

// The escape character of the searches' patterns.
constexpr char Escape = '\\';

} // namespace

std::string Contendo(const std::string& texto) {
    std::string padrao = "%";
    for (char c : TextoPesquisado(texto)) {
        // The escape precedes each wildcard and itself: "100%" becomes "%100\%%".
        if (c == '%' || c == '_' || c == Escape) padrao += Escape;
        padrao += c;
    }
    return padrao + "%";
}

std::string PadraoContem(const std::string& expressao, const std::string& parametro) {
    return expressao + " like cast(:" + parametro + " as varchar(1000)) escape '" + std::string(1, Escape) + "'";
}

std::string TextoContem(const std::string& coluna) { return PadraoContem(NomeSemAcentos(coluna), "valor"); }
