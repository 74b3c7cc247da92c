#pragma once
// A file's whole content as the tests read it back (empty when it is missing).
#include <filesystem>
#include <string>

std::string LerArquivo(const std::filesystem::path& arquivo);
