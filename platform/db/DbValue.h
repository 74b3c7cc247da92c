#pragma once
// One value of a field or parameter: its type and contents, or null.
// Conversions between types follow one set of rules used everywhere (reading a
// field, assigning a field, binding a parameter):
// - numbers render as plain decimal text with "." (NUMERIC keeps its scale:
//   "12.50"); dates as "yyyy-mm-dd", times as "hh:mm:ss" and timestamps as
//   "yyyy-mm-dd hh:mm:ss", both with ".zzz" when the milliseconds are not zero;
//   booleans as "true"/"false";
// - text becomes a number or a date only when it is written that way (a text
//   "12,5" is not a number): anything else raises EConvertError;
// - a null reads as 0, "" or a zero date.
#include "platform/Currency.h"
#include "platform/DateTime.h"

#include <cstdint>
#include <string>

enum class TFieldType {
    Unknown,
    SmallInt,
    Integer,
    Int64,
    Numeric,    // scaled integer (NUMERIC/DECIMAL): Scale digits after the point
    Double,
    Boolean,
    String,     // VARCHAR
    FixedChar,  // CHAR: trailing blanks are dropped when read
    Date,
    Time,
    Timestamp,
    Blob,       // binary BLOB
    Memo,       // text BLOB
};

const char* FieldTypeName(TFieldType type);

class TDbValue {
public:
    TDbValue() = default;  // null
    TDbValue(int v) : type_(TFieldType::Integer), null_(false), int_(v) {}
    TDbValue(std::int64_t v) : type_(TFieldType::Int64), null_(false), int_(v) {}
    TDbValue(Currency v) : type_(TFieldType::Numeric), null_(false), scale_(4), int_(v.Raw()) {}
    TDbValue(double v) : type_(TFieldType::Double), null_(false), double_(v) {}
    TDbValue(bool v) : type_(TFieldType::Boolean), null_(false), int_(v ? 1 : 0) {}
    TDbValue(std::string v) : type_(TFieldType::String), null_(false), text_(std::move(v)) {}
    TDbValue(const char* v) : TDbValue(std::string(v)) {}
    TDbValue(TDateTime v) : type_(TFieldType::Timestamp), null_(false), double_(v.Value()) {}

    static TDbValue Null(TFieldType type = TFieldType::Unknown, int scale = 0);
    static TDbValue Scaled(std::int64_t digits, int scale);  // NUMERIC: digits / 10^scale
    static TDbValue DateValue(TDateTime v);
    static TDbValue TimeValue(TDateTime v);
    static TDbValue BlobValue(std::string bytes, bool text);
    // Any type from its parts (integers and scaled numbers in `i`, doubles and
    // dates in `d`, texts and blobs in `text`), for the readers of Firebird's buffers.
    static TDbValue Raw(TFieldType type, int scale, std::int64_t i, double d, std::string text);

    TFieldType Type() const { return type_; }
    int Scale() const { return scale_; }
    bool IsNull() const { return null_; }

    int AsInteger() const;        // raises EConvertError outside the int range
    std::int64_t AsInt64() const; // numerics and doubles round half away from zero
    Currency AsCurrency() const;  // NUMERIC scales up to 4 are exact
    double AsDouble() const;
    bool AsBoolean() const;
    std::string AsString() const;
    TDateTime AsDateTime() const;
    const std::string& AsBlob() const;  // the bytes of a text or blob; others raise

    // The same value as `type` (scale for Numeric); raises EConvertError when
    // it cannot be.
    TDbValue ConvertTo(TFieldType type, int scale = 0) const;

    // Exact comparison for Locate: texts compare byte by byte, numbers by value.
    bool Equals(const TDbValue& other) const;

    // Internal access for the buffers that read and write Firebird's formats.
    std::int64_t RawInt() const { return int_; }
    double RawDouble() const { return double_; }
    std::string& RawText() { return text_; }

private:
    TDbValue(TFieldType type, bool null) : type_(type), null_(null) {}
    bool IsNumber() const;
    bool IsText() const;
    [[noreturn]] void Fail(const char* target) const;

    TFieldType type_ = TFieldType::Unknown;
    bool null_ = true;
    int scale_ = 0;
    std::int64_t int_ = 0;
    double double_ = 0;
    std::string text_;
};
