#pragma once
// Bytes written as hexadecimal digits, two per byte.
#include <string>
#include <string_view>

// Upper-case digits (A to F) unless `minusculas`.
std::string ParaHexa(std::string_view bytes, bool minusculas = false);
inline std::string ParaHexa(const unsigned char* bytes, size_t n, bool minusculas = false) {
    return ParaHexa(std::string_view(reinterpret_cast<const char*>(bytes), n), minusculas);
}
