/*
 * Keeps an XSQLDA and the buffers behind it, for the columns of a statement or its parameters.
 * Resize allocates room for the vars; after the describe call fills sqld, Setup builds the field
 * definitions and lays out one 8-byte-aligned data buffer plus a null indicator per var. ReadRow
 * turns each fetched var into a TDbValue, and WriteParam stores values into the same buffers
 * before an execute. Dates and times are converted between Firebird's day numbers and units of
 * 1/10,000 s and TDateTime's days and fractions; blobs are read or written whole through TFbBlob
 * with the handles of the given context.
 */
#include "platform/db/FbSqlDa.h"

#include "platform/db/FbBlob.h"
#include "platform/db/EDatabaseError.h"

#include <cstring>
#include <limits>

namespace {

// Days between Firebird's date origin (1858-11-17) and TDateTime's (1899-12-30).
constexpr int DateOffset = 15018;
// 86400 seconds times 10000 units per second.
constexpr double TimeUnitsPerDay = 864000000.0;  // 1/10,000 s

constexpr int CharsetNone = 0;
constexpr int CharsetOctets = 1;

// Used to give text sizes in characters: a UTF8 VARCHAR(10) has sqllen 40, so Size 10. Any other
// character set counts one byte per character.
int BytesPerChar(int charset) {
    switch (charset) {
    case 3: return 3;  // UNICODE_FSS
    case 4: return 4;  // UTF8
    default: return 1;
    }
}

TFieldType TypeOf(const XSQLVAR& v) {
    // The low bit is the nullable flag, cleared so the type can be matched.
    short t = v.sqltype & ~1;
    switch (t) {
    // Any nonzero scale makes an integer column a Numeric, whatever its width.
    case SQL_SHORT: return v.sqlscale ? TFieldType::Numeric : TFieldType::SmallInt;
    case SQL_LONG: return v.sqlscale ? TFieldType::Numeric : TFieldType::Integer;
    case SQL_INT64: return v.sqlscale ? TFieldType::Numeric : TFieldType::Int64;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return TFieldType::Double;
    case SQL_TEXT: return TFieldType::FixedChar;
    case SQL_VARYING: return TFieldType::String;
    case SQL_TYPE_DATE: return TFieldType::Date;
    case SQL_TYPE_TIME: return TFieldType::Time;
    case SQL_TIMESTAMP: return TFieldType::Timestamp;
    case SQL_BLOB: return v.sqlsubtype == 1 ? TFieldType::Memo : TFieldType::Blob;
    case SQL_BOOLEAN: return TFieldType::Boolean;
    case SQL_NULL: return TFieldType::Unknown;
    default:
        throw EDatabaseError("Tipo de coluna não suportado: " + std::string(v.aliasname, v.aliasname_length));
    }
}

size_t BufferSize(const XSQLVAR& v) {
    short t = v.sqltype & ~1;
    // The buffer holds a 2-byte length before the text.
    if (t == SQL_VARYING) return v.sqllen + sizeof(short);
    if (t == SQL_NULL) return 1;
    return v.sqllen;
}

ISC_TIME EncodeIscTime(const TDateParts& p) {
    // 10:30:15.250 gives ((10*60+30)*60+15)*10000 + 250*10 = 378152500.
    return static_cast<ISC_TIME>(((p.hour * 60 + p.minute) * 60 + p.second) * 10000 + p.msec * 10);
}

ISC_DATE EncodeIscDate(const TDateParts& p) {
    // EncodeDate counts days from 1899-12-30; adding the offset gives Firebird's day number, so
    // 1899-12-30 becomes 15018.
    return static_cast<ISC_DATE>(EncodeDate(p.year, p.month, p.day).Value()) + DateOffset;
}

double DecodeIscDateTime(ISC_DATE date, ISC_TIME time) {
    double days = static_cast<double>(date - DateOffset);
    double fraction = time / TimeUnitsPerDay;
    // Before 1899-12-30 the time is subtracted: day -1 at 06:00 gives -1.25, the way TDateTime
    // keeps its fraction away from zero.
    return days >= 0 ? days + fraction : days - fraction;
}

// memcpy reads without depending on the alignment of the buffer position.
template <class T>
T Load(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
void Store(char* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

} // namespace

void TFbSqlDa::Resize(int count) {
    // A count of 0 or less still allocates one var.
    int room = count < 1 ? 1 : count;
    storage_ = std::make_unique<std::byte[]>(XSQLDA_LENGTH(room));
    XSQLDA* da = Get();
    da->version = SQLDA_VERSION1;
    da->sqln = static_cast<ISC_SHORT>(room);
    // sqld stays 0 until a describe call fills it; Setup reads it to know how many vars there are.
    da->sqld = 0;
}

void TFbSqlDa::Setup(TDbFieldDefs& defs) {
    XSQLDA* da = Get();
    int n = da->sqld;
    defs.Clear();
    types_.assign(n, 0);
    lengths_.assign(n, 0);
    fieldTypes_.assign(n, TFieldType::Unknown);
    offsets_.assign(n, 0);
    nulls_.assign(n, 0);
    size_t total = 0;
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = da->sqlvar[i];
        TDbFieldDef def;
        def.Name.assign(v.aliasname, v.aliasname_length);
        def.Relation.assign(v.relname, v.relname_length);
        def.Column.assign(v.sqlname, v.sqlname_length);
        def.Type = TypeOf(v);
        // Firebird keeps the scale negative (NUMERIC(9,2) has -2); the definition keeps it as
        // digits after the point.
        def.Scale = -v.sqlscale;
        short t = v.sqltype & ~1;
        // The low byte of the subtype is the character set of a text column.
        def.Size = (t == SQL_TEXT || t == SQL_VARYING) ? v.sqllen / BytesPerChar(v.sqlsubtype & 0xff) : v.sqllen;
        if (def.Type == TFieldType::Memo || def.Type == TFieldType::Blob) def.Scale = 0;
        types_[i] = t;
        lengths_[i] = v.sqllen;
        fieldTypes_[i] = def.Type;
        offsets_[i] = total;
        // Each var starts on an 8-byte boundary: a UTF8 VARCHAR(10) takes 40+2 = 42 bytes, rounded
        // up to 48.
        total += (BufferSize(v) + 7) & ~size_t(7);
        defs.Add(std::move(def));
    }
    // An int64 vector keeps the base 8-byte aligned; total is a multiple of 8, and the extra word
    // keeps it non-empty when there are no vars.
    data_.assign(total / 8 + 1, 0);
    char* base = reinterpret_cast<char*>(data_.data());
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = da->sqlvar[i];
        v.sqldata = base + offsets_[i];
        v.sqlind = &nulls_[i];
        // Every var, nullable or not, gets an indicator, so nulls_ is always written; types_ keeps
        // the type without the flag.
        v.sqltype |= 1;  // always with a null indicator
    }
}

void TFbSqlDa::ReadRow(std::vector<TDbValue>& cells, const TBlobContext& blobs) {
    int n = static_cast<int>(types_.size());
    for (int i = 0; i < n; ++i) cells.push_back(ReadVar(i, blobs));
}

TDbValue TFbSqlDa::ReadVar(int i, const TBlobContext& blobs) {
    XSQLVAR& v = Get()->sqlvar[i];
    TFieldType type = fieldTypes_[i];
    int scale = -v.sqlscale;
    // A negative indicator means null; the null keeps the column's type, and its scale when it is
    // a Numeric.
    if (nulls_[i] < 0) return TDbValue::Null(type, type == TFieldType::Numeric ? scale : 0);
    const char* p = v.sqldata;
    switch (types_[i]) {
    // Integer columns pass their scale, so a Numeric keeps its unscaled digits in the integer
    // part.
    case SQL_SHORT: return TDbValue::Raw(type, scale, Load<short>(p), 0, {});
    case SQL_LONG: return TDbValue::Raw(type, scale, Load<ISC_LONG>(p), 0, {});
    case SQL_INT64: return TDbValue::Raw(type, scale, Load<ISC_INT64>(p), 0, {});
    case SQL_FLOAT: return TDbValue::Raw(type, 0, 0, Load<float>(p), {});
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return TDbValue::Raw(type, 0, 0, Load<double>(p), {});
    case SQL_BOOLEAN: return TDbValue::Raw(type, 0, *p ? 1 : 0, 0, {});
    case SQL_TEXT: {
        size_t len = lengths_[i];
        // CHAR comes padded with blanks to its full length; for OCTETS a trailing 0x20 byte is
        // data and is kept.
        if ((v.sqlsubtype & 0xff) != CharsetOctets)
            while (len > 0 && p[len - 1] == ' ') --len;
        return TDbValue::Raw(type, 0, 0, 0, std::string(p, len));
    }
    // The first short is the length actually used.
    case SQL_VARYING: return TDbValue::Raw(type, 0, 0, 0, std::string(p + sizeof(short), Load<short>(p)));
    case SQL_TYPE_DATE: return TDbValue::Raw(type, 0, 0, DecodeIscDateTime(Load<ISC_DATE>(p), 0), {});
    // A time alone is a fraction of a day, with no day part.
    case SQL_TYPE_TIME: return TDbValue::Raw(type, 0, 0, Load<ISC_TIME>(p) / TimeUnitsPerDay, {});
    case SQL_TIMESTAMP: {
        auto ts = Load<ISC_TIMESTAMP>(p);
        return TDbValue::Raw(type, 0, 0, DecodeIscDateTime(ts.timestamp_date, ts.timestamp_time), {});
    }
    case SQL_BLOB:
        // The column holds only the blob id; its contents are read at once, through the context's
        // database and transaction.
        return TDbValue::Raw(type, 0, 0, 0, TFbBlob::Read(blobs.Api, blobs.Db, blobs.Tr, Load<ISC_QUAD>(p)));
    // SQL_NULL columns read as null.
    default: return TDbValue::Null(type);
    }
}

// The value must already hold what the parameter's type reads: integer digits in RawInt, floats
// and dates in RawDouble, texts and blob bytes in RawText.
void TFbSqlDa::WriteParam(int i, TDbValue& value, const TBlobContext& blobs) {
    XSQLVAR& v = Get()->sqlvar[i];
    short t = types_[i];
    // Type, length and data pointer are set again on every call, because the text branch below
    // replaces them with the value's own.
    v.sqltype = static_cast<short>(t | 1);
    v.sqllen = lengths_[i];
    v.sqldata = reinterpret_cast<char*>(data_.data()) + offsets_[i];
    nulls_[i] = value.IsNull() ? -1 : 0;
    if (value.IsNull()) return;
    char* p = v.sqldata;
    switch (t) {
    case SQL_SHORT:
    case SQL_LONG: {
        std::int64_t raw = value.RawInt();
        // A SMALLINT takes -32768..32767; a larger value raises EConvertError instead of being
        // cut.
        bool fits = t == SQL_SHORT ? raw >= std::numeric_limits<short>::min() && raw <= std::numeric_limits<short>::max()
                                   : raw >= std::numeric_limits<ISC_LONG>::min() && raw <= std::numeric_limits<ISC_LONG>::max();
        if (!fits) throw EConvertError("O valor " + value.AsString() + " está fora da faixa do parâmetro");
        if (t == SQL_SHORT)
            Store(p, static_cast<short>(raw));
        else
            Store(p, static_cast<ISC_LONG>(raw));
        break;
    }
    case SQL_INT64: Store(p, static_cast<ISC_INT64>(value.RawInt())); break;
    case SQL_FLOAT: Store(p, static_cast<float>(value.RawDouble())); break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: Store(p, value.RawDouble()); break;
    case SQL_BOOLEAN: *p = value.RawInt() ? 1 : 0; break;
    // Only the date part is stored; the time of the value is dropped.
    case SQL_TYPE_DATE: Store(p, EncodeIscDate(DecodeDateTime(TDateTime(value.RawDouble())))); break;
    case SQL_TYPE_TIME: Store(p, EncodeIscTime(DecodeDateTime(TDateTime(value.RawDouble())))); break;
    case SQL_TIMESTAMP: {
        TDateParts parts = DecodeDateTime(TDateTime(value.RawDouble()));
        ISC_TIMESTAMP ts{EncodeIscDate(parts), EncodeIscTime(parts)};
        Store(p, ts);
        break;
    }
    // The blob is written first, in the context's transaction, and only its id goes into the
    // parameter.
    case SQL_BLOB: Store(p, TFbBlob::Write(blobs.Api, blobs.Db, blobs.Tr, value.RawText())); break;
    default: {
        // Texts (and untyped parameters) go as CHAR of the value's own length;
        // Firebird converts them to the parameter's type and character set.
        std::string& text = value.RawText();
        // The length must fit the signed short sqllen, at most 32767.
        if (text.size() > 32767) throw EConvertError("Texto longo demais para um parâmetro");
        v.sqltype = SQL_TEXT | 1;
        v.sqllen = static_cast<ISC_SHORT>(text.size());
        // The parameter points into the value's own string, so that string must stay alive and
        // unchanged until the statement is executed.
        v.sqldata = text.data();
        // A parameter the describe call left untyped is given character set NONE.
        if (t == SQL_NULL) v.sqlsubtype = CharsetNone;
        break;
    }
    }
}
