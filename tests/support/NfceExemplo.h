#pragma once
// An unsigned NFC-e (model 65, layout 4.00) with the given number of items,
// written by hand for the signing and validation tests and benchmarks: once
// signed it validates against the official nfe_v4.00.xsd. The access key is
// NfceExemploChave.
#include <string>

inline constexpr const char* NfceExemploChave = "NFe16240511222333000181650010000000011123456780";

std::string NfceExemplo(int itens);
