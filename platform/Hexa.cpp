/*
 * Writes each byte as two hex digits, high half first, so n bytes give 2n characters.
 */
#include "platform/Hexa.h"

std::string ParaHexa(std::string_view bytes, bool minusculas) {
    const char* digitos = minusculas ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string r;
    r.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        r += digitos[b >> 4];
        r += digitos[b & 0x0F];
    }
    return r;
}
