#pragma once
// Secrets a message to or from the tax authority may carry (the CSC of the
// NFC-e, `codigoCsc`) masked before the message is saved or traced. The
// message is parsed and every element or attribute of that name, whatever
// its prefix or spelling (CDATA, comments, entities inside, characters
// that are not ASCII between its letters), has its whole content replaced; a text that mentions the name but does not parse, or
// whose masked form would not parse again, is withheld whole, and so is
// markup whose form FormaRecusada refuses (a DOCTYPE, another encoding),
// where the name may not show in the bytes, and any text that is not UTF-8
// (nor ISO-8859-1 by its declaration) or holds an XML declaration anywhere
// but at its very start.
// Any other text that never mentions it comes back unchanged.
#include <string>

std::string MascararSegredos(const std::string& texto);
