#pragma once
// The document validator: checks a CNPJ, CPF, state registration, GTIN or GTIN
// prefix and answers with the reason it is not acceptable, or "" when it is.
// Empty values are not accepted. CNPJ and CPF may carry the usual ".", "/" and
// "-" of their printed form.
#include <string>
#include <string_view>

enum class TFiscTipoDocumento { docCNPJ, docCPF, docInscEstadual, docGTIN, docPrefixoGTIN };

// `complemento` is the state abbreviation for docInscEstadual.
std::string ValidarDocumento(TFiscTipoDocumento tipo, std::string_view documento,
                             std::string_view complemento = {});

// Module-11 check digit of a text of digits: weights pesoInicial..pesoFinal
// applied from the rightmost digit leftwards and repeated; r = sum mod 11; the
// digit is 0 when r is 0 or 1, else 11 - r.
int DigitoModulo11(std::string_view digitos, int pesoInicial = 2, int pesoFinal = 9);

// What keeps a free text (a justification, a correction) off the tax
// authority's text type: from `minimo` to `maximo` characters, each from
// U+0020 to U+00FF (so no line break, tab or emoji), no blank at either end.
// The reason in Portuguese, or "" when the text fits.
std::string ProblemaTextoFiscal(std::string_view texto, size_t minimo, size_t maximo);
