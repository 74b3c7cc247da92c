#pragma once
// The CPF or CNPJ of a client or supplier: the edit mask its person type
// calls for and the check of its digits before the record is saved.
#include <string>

// Delphi edit mask of the CPF/CNPJ field: the CNPJ's for a legal person
// ("J"), the CPF's for any other; with `guardaPontuacao` the dots, slash and
// dash are stored with the digits (suppliers), without it only the digits
// (clients). Empty positions show a blank.
std::string MascaraCPFCNPJ(const std::string& pessoa, bool guardaPontuacao);

// Why the number cannot be saved for that person type ("J": CNPJ, "F": CPF),
// in Portuguese; "" when it can: a valid number, with or without its usual
// punctuation, or an empty field (the number is optional; a field holding only
// the mask's punctuation is empty). Without a person
// type there is nothing to check against: "" (the save refuses the missing
// type itself).
std::string ConfereCPFCNPJ(const std::string& pessoa, const std::string& numero);
