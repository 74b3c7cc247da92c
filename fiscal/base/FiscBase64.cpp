/*
 * Encodes bytes to Base64 with OpenSSL's EVP_EncodeBlock and decodes by hand. LerBase64 checks the
 * text strictly and returns nothing on any fault; DecodificarBase64 first drops blanks and line
 * breaks, then raises when LerBase64 rejects what is left. Valor decides which characters are
 * valid.
 */
#include "fiscal/base/FiscBase64.h"

#include <openssl/evp.h>

#include <cstdint>

#include "fiscal/base/FiscExceptions.h"

namespace {

// The value of a character of the alphabet; -1 for any other.
int Valor(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

std::string CodificarBase64(std::string_view bytes) {
    // EVP_EncodeBlock writes four characters for each started group of three bytes, then a NUL,
    // hence the extra byte: 5 bytes give 4*((5+2)/3)+1 = 9.
    std::string saida(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    // The returned count leaves out the NUL, so the resize drops it.
    saida.resize(static_cast<size_t>(n));
    return saida;
}

std::optional<std::string> LerBase64(std::string_view texto) {
    if (texto.size() % 4 != 0) return std::nullopt;
    // Pad counts only at the very end. An "=" anywhere else reaches Valor, which returns -1, and
    // the text is rejected.
    const size_t pad = texto.ends_with("==") ? 2 : texto.ends_with("=") ? 1 : 0;
    std::string saida;
    saida.reserve(texto.size() / 4 * 3);
    for (size_t i = 0; i < texto.size(); i += 4) {
        // Characters of this group that carry bits (the last group's pad does not).
        const size_t uteis = i + 4 == texto.size() ? 4 - pad : 4;
        std::uint32_t grupo = 0;
        for (size_t k = 0; k < 4; ++k) {
            // Pad positions add zero bits, so every group still holds 24 bits.
            const int v = k < uteis ? Valor(texto[i + k]) : 0;
            if (v < 0) return std::nullopt;
            grupo = grupo << 6 | static_cast<std::uint32_t>(v);
        }
        // The bits of the last character that fall past the final byte must be zero: "QQ==" gives
        // "A", while "QR==" leaves a 1 in the low 16 bits and is refused.
        const std::uint32_t sobra = uteis == 2 ? grupo & 0xFFFF : uteis == 3 ? grupo & 0xFF : 0;
        if (sobra != 0) return std::nullopt;
        saida += static_cast<char>(grupo >> 16);
        if (uteis > 2) saida += static_cast<char>(grupo >> 8 & 0xFF);
        if (uteis > 3) saida += static_cast<char>(grupo & 0xFF);
    }
    return saida;
}

std::string DecodificarBase64(std::string_view texto) {
    std::string limpo;
    limpo.reserve(texto.size());
    // Only space, tab, CR and LF are dropped; any other stray character still fails.
    for (char c : texto)
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t') limpo += c;
    std::optional<std::string> bytes = LerBase64(limpo);
    if (!bytes) throw EFiscDFeException("Texto Base64 inválido");
    return std::move(*bytes);
}
