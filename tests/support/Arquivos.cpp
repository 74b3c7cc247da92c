#include "tests/support/Arquivos.h"

#include <fstream>
#include <iterator>

std::string LerArquivo(const std::filesystem::path& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
