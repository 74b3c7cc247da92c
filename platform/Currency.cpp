/*
 * Money arithmetic on the raw int64 count of ten-thousandths. Sums check overflow directly, while
 * products and quotients go through MulDivRound, whose 128-bit product cannot overflow before the
 * rescaling division. Conversions from doubles and to text go through decimal's plain-text
 * rounding, so a value is rounded as the decimal it prints as.
 */
#include "platform/Currency.h"

#include <limits>

#include "platform/Decimal.h"
#include "platform/Exception.h"

namespace {

constexpr const char* ForaDoLimite = "Valor fora do limite";

// a * b / d rounded half away from zero, with a 128-bit intermediate.
std::int64_t MulDivRound(std::int64_t a, std::int64_t b, std::int64_t d) {
    if (d == 0) throw Exception("Divisão por zero");
    __int128 n = static_cast<__int128>(a) * b;
    bool neg = (n < 0) != (d < 0);
    __int128 an = n < 0 ? -n : n;
    __int128 ad = d < 0 ? -static_cast<__int128>(d) : d;
    // Rounds half away from zero by adding half the divisor to the absolute numerator. For 1.5000
    // × 2.3333: 15000 × 23333 = 349995000, and (349995000 + 5000) / 10000 = 35000, that is 3.5000.
    __int128 q = (an + ad / 2) / ad;
    if (q > std::numeric_limits<std::int64_t>::max()) throw EConvertError(ForaDoLimite);
    return static_cast<std::int64_t>(neg ? -q : q);
}

} // namespace

Currency Currency::FromDouble(double value) {
    std::int64_t raw = 0;
    if (!decimal::ParseScaled(decimal::ShortestText(value), 4, raw))
        throw EConvertError("Valor fora do limite: " + decimal::ShortestText(value));
    return FromRaw(raw);
}

Currency Currency::FromString(std::string_view text) {
    std::int64_t raw = 0;
    if (!decimal::ParseScaled(text, 4, raw))
        throw EConvertError("'" + std::string(text) + "' não é um valor válido");
    return FromRaw(raw);
}

std::string Currency::ToString(int places) const {
    std::int64_t a = raw_ < 0 ? -raw_ : raw_;
    // Adding Scale before taking the remainder's text pads the fraction to four digits: raw 5
    // gives "10005", whose tail "0005" makes "0.0005".
    std::string s = std::to_string(a / Scale) + "." + std::to_string(Scale + a % Scale).substr(1);
    return decimal::RoundText(raw_ < 0 ? "-" + s : s, places);
}

Currency Currency::Round(int places) const {
    return FromString(ToString(places));
}

Currency& Currency::operator+=(Currency o) {
    std::int64_t soma;
    if (__builtin_add_overflow(raw_, o.raw_, &soma)) throw EConvertError(ForaDoLimite);
    raw_ = soma;
    return *this;
}

Currency& Currency::operator-=(Currency o) {
    std::int64_t diferenca;
    if (__builtin_sub_overflow(raw_, o.raw_, &diferenca)) throw EConvertError(ForaDoLimite);
    raw_ = diferenca;
    return *this;
}

Currency operator*(Currency a, Currency b) {
    return Currency::FromRaw(MulDivRound(a.raw_, b.raw_, Currency::Scale));
}

Currency operator*(Currency a, double b) {
    // b keeps up to ten decimal places (unit prices and quantities do).
    std::int64_t scaled = 0;
    const std::string text = decimal::ShortestText(b);
    // b at ten places, divided by 10^10, keeps a's scale: 2.0000 × 0.3333333333 is 20000 ×
    // 3333333333 / 10^10 = 6666.67, which rounds to 6667, that is 0.6667. A b too large for ten
    // places falls back to four places.
    if (decimal::ParseScaled(text, 10, scaled))
        return Currency::FromRaw(MulDivRound(a.raw_, scaled, 10000000000LL));
    return a * Currency::FromDouble(b);
}

Currency operator/(Currency a, Currency b) {
    return Currency::FromRaw(MulDivRound(a.raw_, Currency::Scale, b.raw_));
}
