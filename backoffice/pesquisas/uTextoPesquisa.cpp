/*
 * Helpers that turn the search box's text into bound values and like-conditions.
 */
#include "backoffice/pesquisas/uTextoPesquisa.h"

#include "pos/core/funcoesBanco.h"

#include <charconv>

int CodigoPesquisado(const std::string& texto) {
    int codigo = 0;
    const char* fim = texto.data() + texto.size();
    const auto [p, erro] = std::from_chars(texto.data(), fim, codigo);
    // "0012" gives 12; "", "12 " and a number too large for int give 999999.
    return erro == std::errc() && p == fim && !texto.empty() ? codigo : 999999;
}

std::string CodigoTexto(const std::string& texto) {
    std::string codigo;
    for (char c : texto)
        if (c != ' ' && (c != '0' || !codigo.empty())) codigo += c;
    return codigo;
}

std::string CodigoSemZeros(const std::string& coluna) { return "trim(leading '0' from " + coluna + ")"; }

std::string Contendo(const std::string& texto) { return "%" + texto + "%"; }

std::string TextoContem(const std::string& coluna) {
    return NomeSemAcentos(coluna) + " like cast(:valor as varchar(1000))";
}
