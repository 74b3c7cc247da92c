#include "pos/core/uTextoPesquisa.h"

#include "pos/core/funcoesBanco.h"

#include <charconv>

int CodigoPesquisado(const std::string& texto) {
    int codigo = 0;
    const char* fim = texto.data() + texto.size();
    const auto [p, erro] = std::from_chars(texto.data(), fim, codigo);
    return erro == std::errc() && p == fim && !texto.empty() ? codigo : 999999;
}

std::string CodigoTexto(const std::string& texto) {
    std::string codigo;
    for (char c : texto)
        if (c != ' ' && (c != '0' || !codigo.empty())) codigo += c;
    return codigo;
}

std::string CodigoSemZeros(const std::string& coluna) { return "trim(leading '0' from " + coluna + ")"; }

namespace {

// The escape character of the searches' patterns.
constexpr char Escape = '\\';

} // namespace

std::string Contendo(const std::string& texto) {
    std::string padrao = "%";
    for (char c : texto) {
        if (c == '%' || c == '_' || c == Escape) padrao += Escape;
        padrao += c;
    }
    return padrao + "%";
}

std::string PadraoContem(const std::string& expressao, const std::string& parametro) {
    return expressao + " like cast(:" + parametro + " as varchar(1000)) escape '" + std::string(1, Escape) + "'";
}

std::string TextoContem(const std::string& coluna) { return PadraoContem(NomeSemAcentos(coluna), "valor"); }
