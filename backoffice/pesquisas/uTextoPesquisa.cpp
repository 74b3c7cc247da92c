#include "backoffice/pesquisas/uTextoPesquisa.h"

#include <charconv>

int CodigoPesquisado(const std::string& texto) {
    int codigo = 0;
    const char* fim = texto.data() + texto.size();
    const auto [p, erro] = std::from_chars(texto.data(), fim, codigo);
    return erro == std::errc() && p == fim && !texto.empty() ? codigo : 999999;
}

std::string Contendo(const std::string& texto) { return "%" + texto + "%"; }
