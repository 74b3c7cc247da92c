#pragma once
// A text as libxml2 takes it (its bytes are UTF-8 already).
#include <libxml/xmlstring.h>

#include <string>

inline const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }
