#pragma once
// The one pt-BR format for what users see: decimal ",", thousands ".",
// dates dd/MM/yyyy, times hh:mm:ss. Never the process locale.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Currency.h"
#include "platform/DateTime.h"

namespace FormatBR {

// 1234.5 with 2 places -> "1.234,50" (thousands on) or "1234,50" (off).
std::string Numero(double value, int places, bool thousands = true);
std::string Numero(Currency value, int places = 2, bool thousands = true);
// A whole number with every digit (never through a double): "-9.223.372.036.854.775.808".
std::string Inteiro(std::int64_t value, bool thousands = true);
// "R$ 1.234,50"
std::string Moeda(Currency value);
std::string Data(TDateTime dt);      // 31/12/2024
std::string Hora(TDateTime dt);      // 23:59:58
std::string DataHora(TDateTime dt);  // 31/12/2024 23:59:58
// A number by a picture mask: literal signs in front ("-", "+"), "," for
// thousands grouping, the places after "." ("0" always printed, "#" only
// when not zero). ",0.00" -> "1.234,50"; "-,0.00" -> "-1,50"; "0" -> "3".
std::string Mascara(double value, std::string_view mascara);

// The grammar of a typed pt-BR number: one leading sign ("+" or "-"), digits
// with optional thousands dots in groups of three ("1.234.567", the first
// group not starting with 0), one decimal comma followed by digits; nothing
// else, no blanks, no separator at either end. "1.234,5", "-0,5", "12" pass;
// "12.50", "0.500", "1,5.0", ",5", "5,", "1 2", "+-5" do not.
// The number of a text of that grammar; EConvertError naming the text for any other.
double ParaNumero(std::string_view text);
// The same, refusing more than `casas` decimals (the places the field keeps).
double ParaNumero(std::string_view text, int casas);
// A whole number of the same grammar, read as an integer (never through a
// double, so every digit of a 64-bit number counts): no decimal comma; a
// number beyond the 64-bit range raises EConvertError too.
std::int64_t ParaInteiro(std::string_view text);
// Money: at most `casas` decimals, and never more than Currency keeps (4).
Currency ParaMoeda(std::string_view text, int casas = 4);
// "31/12/2024" (day and month may have one digit) -> date; a year of two
// digits is of this century ("16/12/26" is 16/12/2026), one of another
// length no year; raises EConvertError.
TDateTime ParaData(std::string_view text);

} // namespace FormatBR
