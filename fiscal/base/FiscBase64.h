#pragma once
// Base64 of bytes and back (no line breaks), over OpenSSL.
#include <string>
#include <string_view>

std::string CodificarBase64(std::string_view bytes);
// Blanks and line breaks are ignored; raises EFiscDFeException when the text
// is not Base64.
std::string DecodificarBase64(std::string_view texto);
