#pragma once
// A UTF-8 text in another encoding (EBCDIC, UTF-7, ...) as iconv writes it,
// for the tests of what comes in such bytes. Throws when iconv fails.
#include <iconv.h>

#include <stdexcept>
#include <string>

inline std::string Codificado(const std::string& texto, const char* codificacao) {
    iconv_t cd = iconv_open(codificacao, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv: ") + codificacao);
    std::string saida(texto.size() * 8 + 16, '\0');
    char* in = const_cast<char*>(texto.data());
    char* out = saida.data();
    size_t restante = texto.size(), livre = saida.size();
    const bool falhou = iconv(cd, &in, &restante, &out, &livre) == static_cast<size_t>(-1) ||
                        iconv(cd, nullptr, nullptr, &out, &livre) == static_cast<size_t>(-1);
    iconv_close(cd);
    if (falhou) throw std::runtime_error(std::string("iconv: ") + codificacao);
    saida.resize(saida.size() - livre);
    return saida;
}
