#include "platform/Decimal.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace decimal {
namespace {

struct Digits {
    bool negative = false;
    std::string intPart;   // no leading zeros except a lone "0"
    std::string fracPart;  // as written
};

bool Split(std::string_view t, Digits& d) {
    size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
        d.negative = t[i] == '-';
        ++i;
    }
    bool any = false, dot = false;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (c == '.') {
            if (dot) return false;
            dot = true;
        } else if (c >= '0' && c <= '9') {
            (dot ? d.fracPart : d.intPart) += c;
            any = true;
        } else {
            return false;
        }
    }
    if (!any) return false;
    size_t nz = d.intPart.find_first_not_of('0');
    d.intPart = nz == std::string::npos ? "0" : d.intPart.substr(nz);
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
    if (value == 0) return "0";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return ExpandExponent(std::string(buf, r.ptr));
}

std::string RoundText(std::string_view text, int places) {
    Digits d;
    if (!Split(text, d)) throw std::invalid_argument("texto decimal inválido: " + std::string(text));
    std::string all = d.intPart + d.fracPart;
    int intLen = static_cast<int>(d.intPart.size());
    int keep = intLen + places;  // digits kept from `all`
    std::string kept;
    if (keep < 0) {
        kept = "0";
        intLen = 1;
        keep = 0;
        all.clear();
    } else {
        if (static_cast<int>(all.size()) < keep) all.append(keep - all.size(), '0');
        kept = all.substr(0, keep);
        bool up = static_cast<int>(all.size()) > keep && all[keep] >= '5';
        if (kept.empty()) kept = "0";
        if (up) {
            size_t before = kept.size();
            Increment(kept);
            if (kept.size() > before) ++intLen;
        }
    }
    std::string ip, fp;
    if (places >= 0) {
        ip = kept.substr(0, kept.size() - places);
        fp = kept.substr(kept.size() - places);
    } else {
        ip = kept + std::string(-places, '0');
    }
    size_t nz = ip.find_first_not_of('0');
    ip = nz == std::string::npos ? "0" : ip.substr(nz);
    bool zero = ip == "0" && fp.find_first_not_of('0') == std::string::npos;
    std::string out = (d.negative && !zero ? "-" : "") + ip;
    if (!fp.empty()) out += "." + fp;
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
        if (c < '0' || c > '9') continue;
        if (v > (std::numeric_limits<std::int64_t>::max() - (c - '0')) / 10) return false;
        v = v * 10 + (c - '0');
    }
    out = neg ? -v : v;
    return true;
}

} // namespace decimal
