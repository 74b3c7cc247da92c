#pragma once
// The one rule of every search of the program by a typed text (the
// registrations, the lookups, the cashier's client and product searches,
// the goods receipt): what the text becomes in the statement, always bound,
// never joined into the SQL.
#include <string>

// The text of a search as the user meant it: the blanks typed at either end
// (a stray space of the touch keyboard) left out. A text with a character
// the database cannot hold (a letter of another alphabet, an emoji) is no
// search: Exception says so, before the search closes what is on screen.
// Every helper below reads the typed text through it.
std::string TextoPesquisado(const std::string& digitado);
// The text as a whole number for a code search; 999999 (a code no table
// holds) when it is not one.
int CodigoPesquisado(const std::string& texto);
// A code kept as text (NCM, CEST, CFOP, IBGE) as it is compared: without
// blanks, dots and leading zeros, so "022030000", "2203.00.00" and
// "22030000" are one code. The column is compared the same way, without its
// leading zeros (CodigoComeca).
std::string CodigoTexto(const std::string& texto);
// The condition of the fiscal code lookups (CFOP, NCM, CEST): the code in
// `coluna` begins with the typed part (bound as :valor, given by
// CodigoTexto): "510" finds 5101 and 5102, "2203" every NCM of its heading,
// the whole code itself. No code typed (or only zeros) finds nothing.
std::string CodigoComeca(const std::string& coluna);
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
