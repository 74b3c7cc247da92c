/*
 * Decimal rounding done on digit text instead of binary doubles. ShortestText turns a double into
 * the shortest text that reads back to it and expands any exponent to plain digits. RoundText
 * splits a text into sign, integer and fraction digits, keeps the digits up to the asked place,
 * and carries one into them when the next digit is 5 or more. RoundTo, Format and ParseScaled each
 * apply RoundText to a text.
 */
#include "platform/Decimal.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace decimal {
namespace {

// Views into the text of a plain decimal number.
struct Digits {
    bool negative = false;
    std::string_view intPart;   // no leading zeros except a lone "0"
    std::string_view fracPart;  // as written
};

bool AllDigits(std::string_view t) {
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}

bool Split(std::string_view t, Digits& d) {
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        d.negative = t[0] == '-';
        t.remove_prefix(1);
    }
    size_t dot = t.find('.');
    d.intPart = t.substr(0, dot);
    d.fracPart = dot == std::string_view::npos ? std::string_view() : t.substr(dot + 1);
    // A sign alone or a lone "." is refused, while ".5" and "5." pass; an empty integer part
    // becomes "0" below.
    if (d.intPart.empty() && d.fracPart.empty()) return false;
    if (!AllDigits(d.intPart) || !AllDigits(d.fracPart)) return false;
    size_t nz = d.intPart.find_first_not_of('0');
    d.intPart = nz == std::string_view::npos ? std::string_view("0") : d.intPart.substr(nz);
    return true;
}

// Adds one unit to the last digit of a digit string; may grow it by one digit.
void Increment(std::string& digits) {
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0) {
        if (digits[i] == '9') {
            digits[i] = '0';
            --i;
        } else {
            ++digits[i];
            return;
        }
    }
    // Reached only when every digit was 9: "999" becomes "1000".
    digits.insert(digits.begin(), '1');
}

std::string ExpandExponent(std::string s) {
    // to_chars shortest may answer in scientific form; bring it to plain digits.
    auto e = s.find_first_of("eE");
    if (e == std::string::npos) return s;
    int exp = std::stoi(s.substr(e + 1));
    std::string mant = s.substr(0, e);
    bool neg = !mant.empty() && mant[0] == '-';
    if (neg) mant.erase(0, 1);
    auto dot = mant.find('.');
    std::string digits = mant;
    int pointPos = static_cast<int>(mant.size());
    if (dot != std::string::npos) {
        digits.erase(dot, 1);
        pointPos = static_cast<int>(dot);
    }
    pointPos += exp;
    std::string out;
    if (pointPos <= 0) {
        // "1.5e-07" gives digits "15" and point position 1 - 7 = -6, so six zeros follow "0." in
        // "0.00000015". "1e+20" gives "1" followed by twenty zeros.
        out = "0." + std::string(-pointPos, '0') + digits;
    } else if (pointPos >= static_cast<int>(digits.size())) {
        out = digits + std::string(pointPos - digits.size(), '0');
    } else {
        out = digits.substr(0, pointPos) + "." + digits.substr(pointPos);
    }
    return neg ? "-" + out : out;
}

} // namespace

std::string ShortestText(double value) {
    if (!std::isfinite(value)) throw std::domain_error("valor numérico inválido");
    // Also catches -0, which would otherwise print with its sign.
    if (value == 0) return "0";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return ExpandExponent(std::string(buf, r.ptr));
}

std::string RoundText(std::string_view text, int places) {
    Digits d;
    if (!Split(text, d)) throw std::invalid_argument("texto decimal inválido: " + std::string(text));
    const int intLen = static_cast<int>(d.intPart.size());
    const int fracLen = static_cast<int>(d.fracPart.size());
    // Digits past the written fraction read as '0', so a short fraction is padded to the places
    // asked.
    auto digitAt = [&](int i) { return i < intLen ? d.intPart[i] : i - intLen < fracLen ? d.fracPart[i - intLen] : '0'; };
    const int keep = intLen + places;  // digits kept, counted from the first integer digit
    std::string kept;
    if (keep > 0) {
        kept.resize(static_cast<size_t>(keep));
        for (int i = 0; i < keep; ++i) kept[i] = digitAt(i);
    } else {
        kept = "0";
    }
    // Only a written digit can carry. "2.675" at 2 places keeps "267", sees '5' and becomes "268",
    // giving "2.68". With keep 0 the first digit decides alone: "55" at -2 places turns kept "0"
    // into "1", and the output is "100". With keep below 0 the result is "0".
    if (keep >= 0 && keep < intLen + fracLen && digitAt(keep) >= '5') Increment(kept);
    // Integer and fractional digits of the result.
    std::string_view whole = kept;
    std::string_view frac;
    if (places > 0) {
        frac = whole.substr(whole.size() - places);
        whole.remove_suffix(places);
    }
    size_t nz = whole.find_first_not_of('0');
    // A result of all zeros drops the sign: "-0.004" at 2 places gives "0.00".
    bool zero = nz == std::string_view::npos && frac.find_first_not_of('0') == std::string_view::npos;
    std::string out;
    out.reserve(whole.size() + frac.size() + static_cast<size_t>(places < 0 ? -places : 0) + 2);
    if (d.negative && !zero) out += '-';
    if (nz == std::string_view::npos) {
        out += '0';
    } else {
        out += whole.substr(nz);
        if (places < 0) out.append(static_cast<size_t>(-places), '0');
    }
    if (!frac.empty()) {
        out += '.';
        out += frac;
    }
    return out;
}

double RoundTo(double value, int places) {
    std::string r = RoundText(ShortestText(value), places);
    double out = 0;
    std::from_chars(r.data(), r.data() + r.size(), out);
    return out;
}

std::string Format(double value, int places) {
    return RoundText(ShortestText(value), places < 0 ? 0 : places);
}

bool ParseScaled(std::string_view text, int places, std::int64_t& out) {
    std::string r;
    try {
        r = RoundText(text, places);
    } catch (const std::invalid_argument&) {
        return false;
    }
    bool neg = r[0] == '-';
    std::int64_t v = 0;
    for (char c : r) {
        // Only the sign and the point are skipped. For example, "12.5" at 4 places rounds to
        // "12.5000" and reads as 125000. The check before each step refuses what would pass the
        // int64 maximum, and out is left untouched on any false return.
        if (c < '0' || c > '9') continue;
        if (v > (std::numeric_limits<std::int64_t>::max() - (c - '0')) / 10) return false;
        v = v * 10 + (c - '0');
    }
    out = neg ? -v : v;
    return true;
}

} // namespace decimal
