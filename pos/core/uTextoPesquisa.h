#pragma once
// The one rule of every search of the program by a typed text (the
// registrations, the lookups, the cashier's client and product searches,
// the goods receipt): what the text becomes in the statement, always bound,
// never joined into the SQL.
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
// The pattern of TextoContem for the typed text: the text anywhere, its
// "%", "_" and "\" searched as the characters they are, not as wildcards
// ("100%" finds "SUCO 100% LARANJA" and not "COPO 100ML"; "%" alone finds
// only what holds a "%").
std::string Contendo(const std::string& texto);
// The condition of every search by a text column (or a text expression):
// it holds the typed text (bound as :valor, given by Contendo) anywhere,
// without regard to case or accents ("jose" and "JOSE" find "José",
// "cartao" finds "CARTÃO"). The pattern is typed text: as long as the user
// likes, never cut to the column's size.
std::string TextoContem(const std::string& coluna);
// The pattern's part of that rule alone, with the pattern bound as
// :`parametro`: for the loyalty server's database, whose character set and
// collations are not this program's.
std::string PadraoContem(const std::string& expressao, const std::string& parametro);
