#pragma once
// The program's log of failures: the technical cause of a failure that the
// user was told about in plain words (a library's or a server's own text),
// one line each with the date and time, appended to pdv.log in the program
// folder (readable by its owner only) and written to standard error. Callers
// never pass a secret.
#include <string>

void RegistraFalha(const std::string& onde, const std::string& causa);

// The log file: pdv.log in the program folder.
std::string ArquivoFalhas();
