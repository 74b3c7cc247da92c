/*
 * Reads the VmRSS line of /proc/self/status, given there in kB, and returns it times 1024 as
 * bytes; 0 when no such line is found.
 */
#include "tests/support/MemoriaProcesso.h"

#include <fstream>
#include <string>

size_t MemoriaResidente() {
    std::ifstream status("/proc/self/status");
    std::string linha;
    while (std::getline(status, linha))
        if (linha.rfind("VmRSS:", 0) == 0) return std::stoul(linha.substr(6)) * 1024;
    return 0;
}
