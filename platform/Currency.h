#pragma once
// Money: a fixed-point number with four fractional digits (int64 scaled by
// 10,000), as the database's NUMERIC columns and the fiscal model hold it.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

class Currency {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;
    // Whole units: Currency(5) is 5.0000.
    constexpr Currency(int units) : raw_(static_cast<std::int64_t>(units) * Scale) {}

    static constexpr Currency FromRaw(std::int64_t raw) {
        Currency c;
        c.raw_ = raw;
        return c;
    }
    // From a double's decimal value, rounded half away from zero to four places.
    static Currency FromDouble(double value);
    // From a plain decimal text ("." separator: "-12.3456"); raises EConvertError.
    static Currency FromString(std::string_view text);

    constexpr std::int64_t Raw() const { return raw_; }
    double ToDouble() const { return static_cast<double>(raw_) / Scale; }
    // Plain decimal text with `places` digits (0..4), rounded half away from zero.
    std::string ToString(int places = 2) const;
    // Rounded to `places` (0..4) half away from zero.
    Currency Round(int places = 2) const;

    constexpr Currency operator-() const { return FromRaw(-raw_); }
    // Sums and products beyond the range raise EConvertError ("Valor fora do limite").
    Currency& operator+=(Currency o);
    Currency& operator-=(Currency o);
    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }
    // Products and quotients keep four places, rounded half away from zero.
    friend Currency operator*(Currency a, Currency b);
    friend Currency operator*(Currency a, double b);
    friend Currency operator/(Currency a, Currency b);
    friend constexpr auto operator<=>(Currency, Currency) = default;
    friend constexpr bool operator==(Currency, Currency) = default;

private:
    std::int64_t raw_ = 0;
};
