/*
 * Turns the value held in TFiscValor's variant into the forms the writers and readers ask for.
 * ComoTexto and ComoDecimal dispatch with std::visit to a local visitor that has one overload per
 * alternative. ComoDataHora and the As readers probe alternatives with get_if instead. None of
 * them raises for a value of the wrong kind: each falls back to empty text, nullopt, zero or
 * false.
 */
#include "fiscal/xml/FiscValor.h"

#include <cmath>

#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscStrUtil.h"
#include "platform/Decimal.h"

namespace {

// Plain decimal text without trailing fractional zeros ("12.5000" -> "12.5").
std::string SemZerosFinais(std::string t) {
    // A text with no point is already an integer; without this return the loop below would cut
    // "100" down to "1".
    if (t.find('.') == std::string::npos) return t;
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
    return t;
}

bool EhDecimal(const std::string& t) {
    try {
        // Only whether the call throws matters: the rounded result is discarded, and a text
        // RoundText rejects counts as not decimal.
        decimal::RoundText(t, 0);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

std::string TFiscValor::ComoTexto() const {
    struct V {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        // NaN and the infinities have no decimal form, so they print as "0" here, while
        // ComoDecimal returns nothing for them.
        std::string operator()(double d) const { return std::isfinite(d) ? decimal::ShortestText(d) : "0"; }
        std::string operator()(Currency c) const { return SemZerosFinais(c.ToString(4)); }
        std::string operator()(TDateTime d) const { return DataHoraParaISO(d); }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
    };
    return std::visit(V{}, v_);
}

std::optional<std::string> TFiscValor::ComoDecimal() const {
    struct V {
        std::optional<std::string> operator()(std::monostate) const { return std::nullopt; }
        std::optional<std::string> operator()(const std::string& s) const {
            std::string t = fiscstr::Trim(s);
            if (t.empty() || !EhDecimal(t)) return std::nullopt;
            return t;
        }
        std::optional<std::string> operator()(std::int64_t i) const { return std::to_string(i); }
        std::optional<std::string> operator()(double d) const {
            if (!std::isfinite(d)) return std::nullopt;
            return decimal::ShortestText(d);
        }
        std::optional<std::string> operator()(Currency c) const { return c.ToString(4); }
        // A date-time counts as a number here: its day serial, written as the shortest text.
        std::optional<std::string> operator()(TDateTime d) const { return decimal::ShortestText(d.Value()); }
        std::optional<std::string> operator()(bool) const { return std::nullopt; }
    };
    return std::visit(V{}, v_);
}

TDateTime TFiscValor::ComoDataHora() const {
    if (auto d = std::get_if<TDateTime>(&v_)) return *d;
    if (auto d = std::get_if<double>(&v_)) return TDateTime(*d);
    if (auto i = std::get_if<std::int64_t>(&v_)) return TDateTime(static_cast<double>(*i));
    return TDateTime();
}

std::string TFiscValor::AsString() const {
    auto s = std::get_if<std::string>(&v_);
    return s ? *s : std::string();
}

std::int64_t TFiscValor::AsInt64() const {
    auto i = std::get_if<std::int64_t>(&v_);
    return i ? *i : 0;
}

double TFiscValor::AsDouble() const {
    if (auto d = std::get_if<double>(&v_)) return *d;
    // Money and integers widen to double; text, dates and Booleans give 0.
    if (auto c = std::get_if<Currency>(&v_)) return c->ToDouble();
    if (auto i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
    return 0;
}

TDateTime TFiscValor::AsDateTime() const { return ComoDataHora(); }

bool TFiscValor::AsBoolean() const {
    auto b = std::get_if<bool>(&v_);
    return b && *b;
}
