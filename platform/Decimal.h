#pragma once
// Decimal rounding and plain decimal texts ("." as separator) for XML, SQL and
// every formatter. Doubles are taken from their shortest decimal text, so 2.675
// rounds as the decimal 2.675 and not as its binary neighbour.
#include <cstdint>
#include <string>
#include <string_view>

namespace decimal {

// The shortest text that reads back as the same double ("2.675", "1e+20" never:
// always plain digits, "-0" becomes "0").
std::string ShortestText(double value);

// Rounds a plain decimal text ("-12.3456") to n places, half away from zero.
// n may be negative (tens, hundreds...). Result is plain text with exactly
// max(n,0) places.
std::string RoundText(std::string_view text, int places);

// value rounded to n places, half away from zero on its decimal value.
double RoundTo(double value, int places);

// value as a plain decimal text with exactly n places ("." separator), rounded
// half away from zero.
std::string Format(double value, int places);

// Parses a plain decimal text ("-12.5", "3", ".5") into a scaled integer with
// `places` fractional digits, rounding extra digits half away from zero.
// Returns false when the text is not a number or overflows.
bool ParseScaled(std::string_view text, int places, std::int64_t& out);

} // namespace decimal
