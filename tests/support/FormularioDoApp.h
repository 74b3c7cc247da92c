#pragma once
// A field's value as the waiters' app encodes its form: every byte but
// letters and digits as %XX.
#include <cctype>
#include <string>

#include "platform/Hexa.h"

inline std::string FormularioDoApp(const std::string& texto) {
    std::string saida;
    for (const char& c : texto)
        saida += std::isalnum(static_cast<unsigned char>(c)) ? std::string(1, c) : "%" + ParaHexa({&c, 1});
    return saida;
}
