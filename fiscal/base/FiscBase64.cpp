#include "fiscal/base/FiscBase64.h"

#include <openssl/evp.h>

#include "fiscal/base/FiscExceptions.h"

std::string CodificarBase64(std::string_view bytes) {
    std::string saida(4 * ((bytes.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    saida.resize(static_cast<size_t>(n));
    return saida;
}

std::string DecodificarBase64(std::string_view texto) {
    std::string limpo;
    limpo.reserve(texto.size());
    for (char c : texto)
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t') limpo += c;
    if (limpo.empty()) return {};
    if (limpo.size() % 4 != 0) throw EFiscDFeException("Texto Base64 inválido");
    std::string saida(limpo.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                                  reinterpret_cast<const unsigned char*>(limpo.data()), static_cast<int>(limpo.size()));
    if (n < 0) throw EFiscDFeException("Texto Base64 inválido");
    // EVP_DecodeBlock counts the padding as zero bytes.
    size_t tamanho = static_cast<size_t>(n);
    if (limpo.ends_with("==")) tamanho -= 2;
    else if (limpo.ends_with("=")) tamanho -= 1;
    saida.resize(tamanho);
    return saida;
}
