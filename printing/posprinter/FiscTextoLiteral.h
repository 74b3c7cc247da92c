#pragma once
// Text from outside the program (names read from the database) printed as it
// is inside the printer's tag language, so that no name can open the drawer,
// cut the paper or make the printer code read a file.
//
// Angle brackets are what make a tag, and no conversion on the way to the
// printer makes one out of another character (the code pages keep ASCII as it
// is; the page without accents turns "Ì" into "I" and "÷" into "/", so a
// closing tag spelled with those would appear only after the conversion):
// "<" and ">" of the text become "«" and "»". No byte sequence of the result
// can then form a tag, in any case and whatever page the printer uses.
// Control characters are dropped: a name holding ESC p or GS V would open the
// drawer or cut the paper as raw bytes, tags or not.
#include <string>
#include <string_view>

// The text as it is printed: "<" → "«", ">" → "»", one character for one;
// no control character.
std::string TextoSemTags(std::string_view texto);

// TextoSemTags(texto) inside "<ignorar_tags>" … "</ignorar_tags>".
std::string BlocoLiteral(std::string_view texto);
