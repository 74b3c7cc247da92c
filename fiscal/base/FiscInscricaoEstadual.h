#pragma once
// The state registration (Inscrição Estadual) check: length, fixed prefix and
// check digits by each state's published rule. The number may carry the usual
// ".", "/", "-" and blanks of its printed form; "ISENTO" is accepted for every
// state, and São Paulo's rural producers are written with a leading "P".
#include <string>
#include <string_view>

// The reason the registration is not acceptable for the state abbreviation
// `uf`, or "" when it is.
std::string ValidarInscricaoEstadual(std::string_view ie, std::string_view uf);
