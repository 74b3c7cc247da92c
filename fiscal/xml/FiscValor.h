#pragma once
// A field value handed to the fiscal writers or read back by the readers:
// nothing, text, integer, floating point, money, date-time or Boolean.
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/Currency.h"
#include "platform/DateTime.h"

class TFiscValor {
public:
    using Variante = std::variant<std::monostate, std::string, std::int64_t, double, Currency, TDateTime, bool>;

    TFiscValor() = default;
    TFiscValor(const char* s) : v_(std::string(s ? s : "")) {}
    TFiscValor(std::string s) : v_(std::move(s)) {}
    TFiscValor(std::string_view s) : v_(std::string(s)) {}
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    TFiscValor(I i) : v_(static_cast<std::int64_t>(i)) {}
    TFiscValor(double d) : v_(d) {}
    TFiscValor(Currency c) : v_(c) {}
    TFiscValor(TDateTime d) : v_(d) {}
    TFiscValor(bool b) : v_(b) {}

    bool Nulo() const { return std::holds_alternative<std::monostate>(v_); }
    const Variante& Valor() const { return v_; }

    // The value as text: numbers in plain decimal ("." separator), a
    // date-time as YYYY-MM-DDThh:nn:ss, a Boolean as "True"/"False".
    std::string ComoTexto() const;
    // The value as plain decimal text; nothing when it is not a number.
    std::optional<std::string> ComoDecimal() const;
    // The value as a date-time (numbers are days since 1899-12-30); zero otherwise.
    TDateTime ComoDataHora() const;

    // Reading back (the reader's values); the wrong kind gives the empty value.
    std::string AsString() const;
    std::int64_t AsInt64() const;
    double AsDouble() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;

    friend bool operator==(const TFiscValor&, const TFiscValor&) = default;

private:
    Variante v_;
};
