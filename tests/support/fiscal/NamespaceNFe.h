#pragma once
// The namespace of the NF-e/NFC-e documents, as a text to build them with.
#include <string>

#include "fiscal/base/FiscDFeUtil.h"

inline const std::string NFeNs = kNamespaceNFe;
