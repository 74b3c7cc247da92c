#pragma once
// The message of a libxml2 failure: the text followed by " --> " and the
// library's last error code, and " - " with its text when it has one; the
// text alone when the library recorded no error.
#include <string>

std::string ComErroLibXml2(const std::string& mensagem);

// A schema violation as libxml2 words it ("Element '{ns}nProt': [facet
// 'pattern'] The value ... is not accepted by the pattern '[0-9]{15}'."), in
// Portuguese: the field (element, or attribute of an element), the value
// when the library gives it, and what the schema asks of it.
std::string ErroEsquemaEmPortugues(const std::string& mensagem);
