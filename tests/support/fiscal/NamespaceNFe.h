#pragma once
// The namespace of the NF-e/NFC-e documents and of their events.
#include <string>

inline const std::string NFeNs = "http://www.portalfiscal.inf.br/nfe";
