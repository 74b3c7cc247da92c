#pragma once
// Base64 of RFC 4648 (standard alphabet, padded, no line breaks): the one
// routine of the program for it, fiscal or not.
#include <optional>
#include <string>
#include <string_view>

std::string CodificarBase64(std::string_view bytes);
// The bytes of a text that is Base64 exactly: the alphabet only, a length
// that is a multiple of four, one or two "=" at the very end and nowhere
// else, the bits left over by the last character at zero. Nothing for any
// other text (a blank, an inner "=", a missing pad).
std::optional<std::string> LerBase64(std::string_view texto);
// The same for XML's base64Binary, where blanks and line breaks may split
// the text; raises EFiscDFeException when the rest is not Base64.
std::string DecodificarBase64(std::string_view texto);
