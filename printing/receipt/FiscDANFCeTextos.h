#pragma once
// The printed forms of the receipt's address parts: postcode, phone number
// and state registration.
#include <string>

namespace DANFCeTextos {

// "12345-678"; 5 digits are the first part of a postcode ("01310" -> "01310-000").
std::string FormatarCEP(int cep);
// "(96)3333-4444", "(11)98765-4321", "3333-4444", "0800-123-4567",
// "+55(11)3333-4444".
std::string FormatarFone(const std::string& fone);
// The digits in the state's registration mask; "ISENTO" as given.
std::string FormatarIE(const std::string& ie, const std::string& uf);

}  // namespace DANFCeTextos
