/*
 * Holds one database field value and converts it between field types. Integers, booleans and
 * scaled numerics live in int_ with scale_; doubles, dates and times live in double_ as TDateTime
 * numbers; text and blobs live in text_. The factories fill one of these slots, and the As*
 * readers convert from whichever slot the type uses, most of them giving a zero or empty result
 * for null. When the value does not fit they raise EConvertError through Fail. ConvertTo builds a
 * value of another type through the same readers, and Equals compares values across numeric, text
 * and date types.
 */
#include "platform/db/DbValue.h"

#include "platform/Decimal.h"
#include "platform/Exception.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Powers of ten from 10^0 to 10^18, the largest that fits in int64. Rescale indexes this table by
// the scale difference, so that difference must stay within 0..18.
constexpr std::int64_t Pow10[] = {1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL, 10000000LL,
                                  100000000LL, 1000000000LL, 10000000000LL, 100000000000LL,
                                  1000000000000LL, 10000000000000LL, 100000000000000LL,
                                  1000000000000000LL, 10000000000000000LL, 100000000000000000LL,
                                  1000000000000000000LL};

// `digits` at scale `from` to scale `to`, rounding half away from zero.
bool Rescale(std::int64_t digits, int from, int to, std::int64_t& out) {
    // The work is done in 128 bits, so scaling up cannot overflow before the range check. Rounding
    // down, 12345 from scale 2 to 0 has d 100, q 123 and r 45; 2*45 < 100, so the result is 123.
    // For -12355 from scale 2 to 1, q is -1235 and r is -5; 2*5 >= 10, so q becomes -1236.
    __int128 v = digits;
    if (to >= from) {
        v *= Pow10[to - from];
    } else {
        __int128 d = Pow10[from - to];
        __int128 q = v / d, r = v % d;
        if (2 * (r < 0 ? -r : r) >= d) q += v < 0 ? -1 : 1;
        v = q;
    }
    // Only scaling to more places can leave the int64 range, for example 10^18 raised by two
    // places.
    if (v > std::numeric_limits<std::int64_t>::max() || v < std::numeric_limits<std::int64_t>::min()) return false;
    out = static_cast<std::int64_t>(v);
    return true;
}

// Only spaces and tabs are trimmed; line breaks stay.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The digits are taken from the magnitude, negated as unsigned so that the int64 minimum does not
// overflow. The text is zero-padded so that at least one digit stands before the point: 5 at scale
// 3 becomes 0005 and then 0.005, and -1234 at scale 2 becomes -12.34.
std::string ScaledText(std::int64_t digits, int scale) {
    std::string s = std::to_string(digits < 0 ? -static_cast<unsigned long long>(digits)
                                              : static_cast<unsigned long long>(digits));
    if (scale > 0) {
        if (s.size() <= static_cast<size_t>(scale)) s.insert(0, scale + 1 - s.size(), '0');
        s.insert(s.size() - scale, ".");
    }
    return digits < 0 ? "-" + s : s;
}

std::string DateText(const TDateParts& p) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    return buf;
}

std::string TimeText(const TDateParts& p) {
    char buf[24];
    // Milliseconds are written only when nonzero, so 10:05:00 shows no fraction.
    if (p.msec)
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", p.hour, p.minute, p.second, p.msec);
    else
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    return buf;
}

// Reads a fixed number of digits; false when they are not all digits.
bool ReadDigits(std::string_view& s, size_t count, int& out) {
    // The view advances only on success; a failure may leave out partly filled.
    if (s.size() < count) return false;
    out = 0;
    for (size_t i = 0; i < count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    s.remove_prefix(count);
    return true;
}

bool Expect(std::string_view& s, char c) {
    if (s.empty() || s.front() != c) return false;
    s.remove_prefix(1);
    return true;
}

// "hh:mm[:ss[.zzz]]"
bool ParseTime(std::string_view& s, TDateParts& p) {
    // A fraction of one to three digits is scaled to milliseconds, so .5 gives 500 and .05 gives
    // 50. More than three digits, or a dot with nothing after it, is refused.
    if (!ReadDigits(s, 2, p.hour) || !Expect(s, ':') || !ReadDigits(s, 2, p.minute)) return false;
    if (s.empty()) return true;
    if (!Expect(s, ':') || !ReadDigits(s, 2, p.second)) return false;
    if (s.empty()) return true;
    if (!Expect(s, '.') || s.empty() || s.size() > 3) return false;
    int digits = static_cast<int>(s.size());
    if (!ReadDigits(s, s.size(), p.msec)) return false;
    for (; digits < 3; ++digits) p.msec *= 10;
    return true;
}

// "yyyy-mm-dd", "yyyy-mm-dd hh:mm[:ss[.zzz]]" (or with "T"), "hh:mm[:ss[.zzz]]".
bool ParseDateTime(std::string_view s, TDateTime& out) {
    TDateParts p;
    // A date is assumed only when there are at least ten characters and a dash at the fifth. A
    // time such as 12:30 fails this test and goes straight to ParseTime.
    bool hasDate = s.size() >= 10 && s[4] == '-';
    if (hasDate) {
        if (!ReadDigits(s, 4, p.year) || !Expect(s, '-') || !ReadDigits(s, 2, p.month) || !Expect(s, '-') ||
            !ReadDigits(s, 2, p.day))
            return false;
        // After the date only a space or a T may follow. A date on its own leaves s empty, and the
        // time is not parsed.
        if (!s.empty() && !Expect(s, ' ') && !Expect(s, 'T')) return false;
    }
    if ((!hasDate || !s.empty()) && !ParseTime(s, p)) return false;
    if (!s.empty()) return false;
    // Fields the encoders refuse raise EConvertError there, and that is turned into a plain false
    // so the caller can raise its own message.
    try {
        out = hasDate ? EncodeDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second, p.msec)
                      : EncodeTime(p.hour, p.minute, p.second, p.msec);
    } catch (const EConvertError&) {
        return false;
    }
    return true;
}

} // namespace

const char* FieldTypeName(TFieldType type) {
    switch (type) {
    case TFieldType::Unknown: return "desconhecido";
    case TFieldType::SmallInt: return "SMALLINT";
    case TFieldType::Integer: return "INTEGER";
    case TFieldType::Int64: return "BIGINT";
    case TFieldType::Numeric: return "NUMERIC";
    case TFieldType::Double: return "DOUBLE PRECISION";
    case TFieldType::Boolean: return "BOOLEAN";
    case TFieldType::String: return "VARCHAR";
    case TFieldType::FixedChar: return "CHAR";
    case TFieldType::Date: return "DATE";
    case TFieldType::Time: return "TIME";
    case TFieldType::Timestamp: return "TIMESTAMP";
    case TFieldType::Blob: return "BLOB";
    case TFieldType::Memo: return "BLOB SUB_TYPE TEXT";
    }
    // Covers any value outside the listed enumerators.
    return "?";
}

TDbValue TDbValue::Null(TFieldType type, int scale) {
    TDbValue v(type, true);
    // A typed null keeps its scale, so a NUMERIC null still carries it.
    v.scale_ = scale;
    return v;
}

TDbValue TDbValue::Scaled(std::int64_t digits, int scale) {
    TDbValue v(TFieldType::Numeric, false);
    v.scale_ = scale;
    v.int_ = digits;
    return v;
}

TDbValue TDbValue::DateValue(TDateTime d) {
    TDbValue v(TFieldType::Date, false);
    // Only the date part of d is kept; TimeValue below keeps only the time part.
    v.double_ = DateOf(d).Value();
    return v;
}

TDbValue TDbValue::TimeValue(TDateTime d) {
    TDbValue v(TFieldType::Time, false);
    v.double_ = TimeOf(d).Value();
    return v;
}

TDbValue TDbValue::BlobValue(std::string bytes, bool text) {
    TDbValue v(text ? TFieldType::Memo : TFieldType::Blob, false);
    v.text_ = std::move(bytes);
    return v;
}

// Every slot is filled as given, with no check that it matches the type.
TDbValue TDbValue::Raw(TFieldType type, int scale, std::int64_t i, double d, std::string text) {
    TDbValue v(type, false);
    v.scale_ = scale;
    v.int_ = i;
    v.double_ = d;
    v.text_ = std::move(text);
    return v;
}

bool TDbValue::IsNumber() const {
    switch (type_) {
    case TFieldType::SmallInt:
    case TFieldType::Integer:
    case TFieldType::Int64:
    case TFieldType::Numeric:
    case TFieldType::Double: return true;
    default: return false;
    }
}

bool TDbValue::IsText() const {
    return type_ == TFieldType::String || type_ == TFieldType::FixedChar || type_ == TFieldType::Memo ||
           type_ == TFieldType::Blob;
}

void TDbValue::Fail(const char* target) const {
    // Text kinds are shown in quotes so that blanks are visible, and other kinds are shown through
    // AsString. Fail always throws.
    std::string shown = IsText() ? "\"" + text_ + "\"" : AsString();
    throw EConvertError("O valor " + shown + " (" + FieldTypeName(type_) + ") não é um valor " + target +
                        " válido");
}

int TDbValue::AsInteger() const {
    // AsInt64 converts text and doubles first; the int range check then applies to the result.
    std::int64_t v = AsInt64();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) Fail("inteiro");
    return static_cast<int>(v);
}

std::int64_t TDbValue::AsInt64() const {
    if (null_) return 0;
    switch (type_) {
    case TFieldType::SmallInt:
    case TFieldType::Integer:
    case TFieldType::Int64:
    case TFieldType::Boolean: return int_;
    case TFieldType::Numeric: {
        std::int64_t out;
        // Rounds half away from zero to a whole number: 125 at scale 1 gives 13.
        Rescale(int_, scale_, 0, out);
        return out;
    }
    case TFieldType::Double: {
        double r = decimal::RoundTo(double_, 0);
        // The negated comparison also rejects NaN. 9.2e18 is below the int64 limit of about
        // 9.22e18, so the cast stays defined.
        if (!(std::fabs(r) < 9.2e18)) Fail("inteiro");
        return static_cast<std::int64_t>(r);
    }
    case TFieldType::String:
    case TFieldType::FixedChar:
    case TFieldType::Memo: {
        std::string_view t = Trim(text_);
        // A leading plus is dropped because from_chars does not accept one. The whole trimmed text
        // must be consumed, so "1.5" and "12x" fail.
        if (!t.empty() && t.front() == '+') t.remove_prefix(1);
        std::int64_t out = 0;
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
        if (t.empty() || ec != std::errc() || end != t.data() + t.size()) Fail("inteiro");
        return out;
    }
    default: Fail("inteiro");
    }
}

Currency TDbValue::AsCurrency() const {
    if (null_) return Currency();
    std::int64_t raw = 0;
    switch (type_) {
    case TFieldType::SmallInt:
    case TFieldType::Integer:
    case TFieldType::Int64:
        // Currency's raw value has four decimal places, so integer 7 becomes 70000; overflow
        // fails.
        if (!Rescale(int_, 0, 4, raw)) Fail("monetário");
        return Currency::FromRaw(raw);
    case TFieldType::Numeric:
        if (!Rescale(int_, scale_, 4, raw)) Fail("monetário");
        return Currency::FromRaw(raw);
    case TFieldType::Double: return Currency::FromDouble(double_);
    case TFieldType::String:
    case TFieldType::FixedChar:
    case TFieldType::Memo:
        // Text is read directly as a decimal at four places, without going through a double.
        if (!decimal::ParseScaled(Trim(text_), 4, raw)) Fail("monetário");
        return Currency::FromRaw(raw);
    default: Fail("monetário");
    }
}

double TDbValue::AsDouble() const {
    if (null_) return 0;
    switch (type_) {
    case TFieldType::SmallInt:
    case TFieldType::Integer:
    case TFieldType::Int64:
    case TFieldType::Boolean: return static_cast<double>(int_);
    case TFieldType::Double:
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::Timestamp: return double_;
    case TFieldType::Numeric:
    case TFieldType::String:
    case TFieldType::FixedChar:
    case TFieldType::Memo: {
        // A numeric is read back through its decimal text, so 1234 at scale 2 reads as 12.34. The
        // fixed format rejects exponents such as 1e3.
        std::string text = type_ == TFieldType::Numeric ? ScaledText(int_, scale_) : std::string(Trim(text_));
        std::string_view t = text;
        if (!t.empty() && t.front() == '+') t.remove_prefix(1);
        double out = 0;
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out, std::chars_format::fixed);
        if (t.empty() || ec != std::errc() || end != t.data() + t.size()) Fail("numérico");
        return out;
    }
    default: Fail("numérico");
    }
}

bool TDbValue::AsBoolean() const {
    // Only int_-based kinds and the three spellings of true and false in text are accepted. Text
    // such as "1" or "yes", and numerics and doubles, fail.
    if (null_) return false;
    if (type_ == TFieldType::Boolean || type_ == TFieldType::SmallInt || type_ == TFieldType::Integer ||
        type_ == TFieldType::Int64)
        return int_ != 0;
    if (IsText()) {
        std::string_view t = Trim(text_);
        if (t == "true" || t == "TRUE" || t == "True") return true;
        if (t == "false" || t == "FALSE" || t == "False") return false;
    }
    Fail("lógico");
}

std::string TDbValue::AsString() const {
    if (null_) return {};
    switch (type_) {
    case TFieldType::SmallInt:
    case TFieldType::Integer:
    case TFieldType::Int64: return std::to_string(int_);
    case TFieldType::Boolean: return int_ ? "true" : "false";
    case TFieldType::Numeric: return ScaledText(int_, scale_);
    case TFieldType::Double: return decimal::ShortestText(double_);
    // Dates read as yyyy-mm-dd and times as hh:mm:ss, with milliseconds when present. A timestamp
    // joins the two with a space, which ParseDateTime reads back.
    case TFieldType::Date: return DateText(DecodeDateTime(TDateTime(double_)));
    case TFieldType::Time: return TimeText(DecodeDateTime(TDateTime(double_)));
    case TFieldType::Timestamp: {
        TDateParts p = DecodeDateTime(TDateTime(double_));
        return DateText(p) + " " + TimeText(p);
    }
    // String, FixedChar, Memo, Blob and Unknown all return text_ unchanged.
    default: return text_;
    }
}

TDateTime TDbValue::AsDateTime() const {
    if (null_) return TDateTime();
    switch (type_) {
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::Timestamp:
    // A double is taken as a TDateTime number as it is.
    case TFieldType::Double: return TDateTime(double_);
    case TFieldType::String:
    case TFieldType::FixedChar:
    case TFieldType::Memo: {
        TDateTime out;
        if (!ParseDateTime(Trim(text_), out)) Fail("de data/hora");
        return out;
    }
    default: Fail("de data/hora");
    }
}

const std::string& TDbValue::AsBlob() const {
    // Returns a reference into this value, valid only while it lives. Null values and text kinds
    // pass, and every other kind fails.
    if (!null_ && !IsText()) Fail("binário");
    return text_;
}

TDbValue TDbValue::ConvertTo(TFieldType type, int scale) const {
    // The same type and scale gives a copy. A null gives a typed null of the target, and an
    // Unknown target returns the value unchanged.
    if (type == type_ && scale == scale_) return *this;
    if (null_ || type == TFieldType::Unknown) {
        if (type == TFieldType::Unknown) return *this;
        return Null(type, scale);
    }
    TDbValue out(type, false);
    out.scale_ = scale;
    switch (type) {
    case TFieldType::SmallInt:
    case TFieldType::Integer: {
        std::int64_t v = AsInt64();
        // SMALLINT takes -32768..32767 and INTEGER takes -2^31..2^31-1, so 40000 fails for
        // SMALLINT.
        std::int64_t limit = type == TFieldType::SmallInt ? 32767 : 2147483647;
        if (v > limit || v < -limit - 1) Fail(type == TFieldType::SmallInt ? "SMALLINT" : "INTEGER");
        out.int_ = v;
        break;
    }
    case TFieldType::Int64: out.int_ = AsInt64(); break;
    case TFieldType::Boolean: out.int_ = AsBoolean() ? 1 : 0; break;
    case TFieldType::Numeric: {
        bool ok = false;
        // Doubles pass through their shortest text, so they are scaled as that decimal and not as
        // their exact binary value. Sources not listed here, such as Boolean or dates, leave ok
        // false and fail.
        if (type_ == TFieldType::Numeric)
            ok = Rescale(int_, scale_, scale, out.int_);
        else if (type_ == TFieldType::SmallInt || type_ == TFieldType::Integer || type_ == TFieldType::Int64)
            ok = Rescale(int_, 0, scale, out.int_);
        else if (type_ == TFieldType::Double)
            ok = decimal::ParseScaled(decimal::ShortestText(double_), scale, out.int_);
        else if (type_ == TFieldType::String || type_ == TFieldType::FixedChar || type_ == TFieldType::Memo)
            ok = decimal::ParseScaled(Trim(text_), scale, out.int_);
        if (!ok) Fail("numérico");
        break;
    }
    case TFieldType::Double: out.double_ = AsDouble(); break;
    // The converted TDateTime is cut to its date or time part, as the factories do.
    case TFieldType::Date: out.double_ = DateOf(AsDateTime()).Value(); break;
    case TFieldType::Time: out.double_ = TimeOf(AsDateTime()).Value(); break;
    case TFieldType::Timestamp: out.double_ = AsDateTime().Value(); break;
    case TFieldType::String:
    case TFieldType::FixedChar:
    case TFieldType::Memo:
    case TFieldType::Blob: out.text_ = AsString(); break;
    case TFieldType::Unknown: break;
    }
    return out;
}

bool TDbValue::Equals(const TDbValue& other) const {
    // Two nulls are equal, and a null never equals a non-null. Once either side is a double, both
    // compare as doubles. Otherwise both sides are rescaled to the larger scale, so 15 at scale 1
    // equals 150 at scale 2; a rescale that overflows counts as unequal.
    if (null_ || other.null_) return null_ && other.null_;
    if (IsNumber() && other.IsNumber()) {
        if (type_ == TFieldType::Double || other.type_ == TFieldType::Double) return AsDouble() == other.AsDouble();
        int scale = std::max(scale_, other.scale_);
        std::int64_t a, b;
        return Rescale(int_, scale_, scale, a) && Rescale(other.int_, other.scale_, scale, b) && a == b;
    }
    if (IsText() && other.IsText()) return text_ == other.text_;
    // This relies on Date, Time and Timestamp being adjacent in TFieldType. The raw numbers are
    // compared, so a Date and a Timestamp at midnight of the same day are equal.
    bool dates = type_ >= TFieldType::Date && type_ <= TFieldType::Timestamp;
    bool otherDates = other.type_ >= TFieldType::Date && other.type_ <= TFieldType::Timestamp;
    if (dates && otherDates) return double_ == other.double_;
    // Mixed kinds compare by text: integer 5 equals the string "5" but not " 5", since text is not
    // trimmed here.
    return AsString() == other.AsString();
}
