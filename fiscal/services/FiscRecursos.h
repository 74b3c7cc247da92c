#pragma once
// Texts carried inside the program (its built-in resources), by name.
#include <string>
#include <string_view>

// The resource's whole text; raises EFiscDFeException for an unknown name.
std::string_view LerRecurso(std::string_view nome);
