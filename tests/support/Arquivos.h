#pragma once
// A file's whole content as the tests read it back (empty when it is missing).
#include <filesystem>
#include <string>
#include <vector>

// The files and links under `pasta` and its subfolders (links not
// followed), relative to it, sorted.
std::vector<std::string> ArquivosSob(const std::filesystem::path& pasta);

std::string LerArquivo(const std::filesystem::path& arquivo);
