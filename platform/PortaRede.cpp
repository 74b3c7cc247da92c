/*
 * Reads a TCP port setting from text, ignoring surrounding blanks and accepting only 1 to 65535.
 */
#include "platform/PortaRede.h"

#include <algorithm>
#include <cctype>

#include "platform/Exception.h"

int LePorta(std::string_view texto, int padrao, const std::string& nome) {
    const auto branco = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!texto.empty() && branco(texto.front())) texto.remove_prefix(1);
    while (!texto.empty() && branco(texto.back())) texto.remove_suffix(1);
    if (texto.empty()) return padrao;
    const bool digitos = std::all_of(texto.begin(), texto.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
    int porta = 0;
    // At most five digits keeps the sum within int. Longer or non-digit text leaves porta at 0,
    // which the range check rejects, as it rejects "70000" and "0".
    if (digitos && texto.size() <= 5)
        for (char c : texto) porta = porta * 10 + (c - '0');
    if (porta < 1 || porta > 65535)
        throw Exception(nome + " inválida: \"" + std::string(texto) + "\". Informe um número de 1 a 65535.");
    return porta;
}
