#pragma once
// What the typed search text becomes in the statements of the back office's
// searches and lookups (always bound, never joined into the SQL).
#include <string>

// The text as a whole number for a code search; 999999 (a code no table
// holds) when it is not one.
int CodigoPesquisado(const std::string& texto);
// "%" + text + "%", for a like with the text anywhere.
std::string Contendo(const std::string& texto);
