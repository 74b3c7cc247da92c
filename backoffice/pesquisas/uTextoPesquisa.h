#pragma once
// What the typed search text becomes in the statements of the back office's
// searches and lookups (always bound, never joined into the SQL).
#include <string>

// The text as a whole number for a code search; 999999 (a code no table
// holds) when it is not one.
int CodigoPesquisado(const std::string& texto);
// A code kept as text (NCM, CEST, CFOP, IBGE) as it is compared: without
// blanks and leading zeros, so "022030000" and "22030000" are one code. The
// column is compared the same way: CodigoSemZeros("codigo") in the SQL.
std::string CodigoTexto(const std::string& texto);
// The SQL expression of a text-code column without its leading zeros.
std::string CodigoSemZeros(const std::string& coluna);
// "%" + text + "%", for a like with the text anywhere.
std::string Contendo(const std::string& texto);
// The condition of every search by a text column: the column holds the
// typed text (bound as :valor, given by Contendo) anywhere, without regard
// to case or accents ("cartao" finds "CARTÃO"). The pattern is typed text:
// as long as the user likes, never cut to the column's size.
std::string TextoContem(const std::string& coluna);
