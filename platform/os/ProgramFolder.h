#pragma once
#include <string>

// Folder of the running executable, with a trailing "/". The program keeps
// its settings and data files there. Raises Exception when it cannot be read.
std::string ProgramFolder();
