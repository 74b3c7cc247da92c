#pragma once
// The bytes libFuzzer hands a harness, as the text a reader gets from outside.
#include <cstddef>
#include <cstdint>
#include <string>

inline std::string TextoFuzz(const std::uint8_t* dados, std::size_t tamanho) {
    return std::string(reinterpret_cast<const char*>(dados), tamanho);
}
