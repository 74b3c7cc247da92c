#pragma once
// A file's whole content as the tests read it back (empty when it is missing).
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// The files and links under `pasta` and its subfolders (links not
// followed), relative to it, sorted.
std::vector<std::string> ArquivosSob(const std::filesystem::path& pasta);

std::string LerArquivo(const std::filesystem::path& arquivo);

// A file written on (a log): its size now (0 when it is missing), and what
// was appended to it after it had that size.
std::size_t TamanhoArquivo(const std::filesystem::path& arquivo);
std::string AcrescidoDesde(const std::filesystem::path& arquivo, std::size_t tamanho);
