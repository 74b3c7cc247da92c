#pragma once
// Every file the program writes is its user's alone: a file it creates is
// made 0600, and a regular file of this user that others could read or
// write (made by an older version, or copied by hand) is closed to them
// before a byte is written to it. Called just before a file is opened for
// writing; a file that cannot be made or changed is left to the opening
// that follows, which reports its own failure.
#include <string>

void ArquivoSoDoDono(const std::string& caminho);
