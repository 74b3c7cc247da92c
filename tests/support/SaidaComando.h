#pragma once
// Runs a command line of a test (pdftotext, pdfinfo, unzip) and returns what
// it wrote on its standard output; raises std::runtime_error when it fails.
#include <string>

std::string SaidaComando(const std::string& comando);
// The argument quoted for the shell.
std::string Aspas(const std::string& argumento);
