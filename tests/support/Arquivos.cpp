/*
 * Reads back what tests wrote: a folder's non-directory entries as sorted relative paths, and a
 * file's bytes read whole in binary, on which its size and appended tail are computed.
 */
#include "tests/support/Arquivos.h"

#include <algorithm>
#include <fstream>
#include <iterator>

std::vector<std::string> ArquivosSob(const std::filesystem::path& pasta) {
    std::vector<std::string> r;
    for (const auto& e : std::filesystem::recursive_directory_iterator(pasta))
        if (e.is_symlink() || !e.is_directory()) r.push_back(e.path().lexically_relative(pasta).string());
    std::sort(r.begin(), r.end());
    return r;
}

std::string LerArquivo(const std::filesystem::path& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::size_t TamanhoArquivo(const std::filesystem::path& arquivo) { return LerArquivo(arquivo).size(); }

std::string AcrescidoDesde(const std::filesystem::path& arquivo, std::size_t tamanho) {
    // Throws std::out_of_range when the file has shrunk below tamanho since it was measured.
    return LerArquivo(arquivo).substr(tamanho);
}
