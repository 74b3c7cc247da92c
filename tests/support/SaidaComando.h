#pragma once
// Runs a command line of a test (pdftotext, pdfinfo, unzip) and returns what
// it wrote on its standard output; raises std::runtime_error when it fails.
#include <string>
#include <vector>

std::string SaidaComando(const std::string& comando);
// Runs a program (found on PATH) with these arguments and, added to this
// process's environment, the NAME=value entries given (a password goes there:
// never among a process's arguments, which every local user reads); returns
// what it wrote on its standard output and error; raises std::runtime_error
// when it fails.
std::string SaidaPrograma(const std::vector<std::string>& argumentos, const std::vector<std::string>& ambiente);
// The argument quoted for the shell.
std::string Aspas(const std::string& argumento);
