#pragma once
// The message of a libxml2 failure: the text followed by " --> " and the
// library's last error code, and " - " with its text when it has one; the
// text alone when the library recorded no error.
#include <string>

std::string ComErroLibXml2(const std::string& mensagem);
