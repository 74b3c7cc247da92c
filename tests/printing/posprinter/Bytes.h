#pragma once
// Bytes written as numbers, as the printers' manuals list their commands.
#include <initializer_list>
#include <string>

inline std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += char(b);
    return s;
}
