#include "tests/support/Arquivos.h"

#include <fstream>
#include <iterator>

std::string LerArquivo(const std::filesystem::path& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::size_t TamanhoArquivo(const std::filesystem::path& arquivo) { return LerArquivo(arquivo).size(); }

std::string AcrescidoDesde(const std::filesystem::path& arquivo, std::size_t tamanho) {
    return LerArquivo(arquivo).substr(tamanho);
}
