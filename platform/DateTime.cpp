/*
 * Converts between TDateTime's day count and calendar parts by way of whole milliseconds. The date
 * comes from std::chrono's civil calendar, and the system time zone from the C library's
 * localtime_r and mktime. Encoding and decoding both keep the classic layout for dates before
 * 1899-12-30: the integer part is the day and the fraction the time, so time runs against the
 * sign.
 */
#include "platform/DateTime.h"

#include <chrono>
#include <cmath>

#include "platform/Exception.h"

namespace {

constexpr std::int64_t MsPerDay = 86400000;

// Days from 1899-12-30 to the civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
    using namespace std::chrono;
    const auto days = sys_days(year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)});
    const auto base = sys_days(year{1899} / December / 30);
    return (days - base).count();
}

// Milliseconds since 1899-12-30 00:00, keeping the classic encoding of dates
// before the base (negative day, positive time fraction).
std::int64_t ToMs(TDateTime dt) {
    double v = dt.Value();
    double day = std::trunc(v);
    double frac = std::fabs(v - day);
    // -1.25 is 1899-12-29 06:00: trunc gives day -1 and fraction 0.25, so the total is -86400000 -
    // 21600000 = -108000000.
    std::int64_t ms = static_cast<std::int64_t>(std::llround(frac * MsPerDay));
    return static_cast<std::int64_t>(day) * MsPerDay + (v < 0 ? -ms : ms);
}

TDateTime FromDaysMs(std::int64_t days, std::int64_t msOfDay) {
    double frac = static_cast<double>(msOfDay) / MsPerDay;
    // For a negative day the time is subtracted, mirroring ToMs: day -1 with 6 hours gives -1.25.
    return TDateTime(days >= 0 ? days + frac : days - frac);
}

} // namespace

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return 0;
    return m == 2 && IsLeapYear(y) ? 29 : d[m - 1];
}

bool IsValidDate(int y, int m, int d) {
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

TDateTime EncodeDate(int y, int m, int d) {
    if (!IsValidDate(y, m, d)) throw EConvertError("Data inválida");
    return TDateTime(static_cast<double>(DaysFromCivil(y, m, d)));
}

TDateTime EncodeTime(int h, int mi, int s, int ms) {
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
        throw EConvertError("Hora inválida");
    // 12:00 is 43200000 ms, half of MsPerDay, so it encodes as 0.5.
    return TDateTime(static_cast<double>(((h * 60 + mi) * 60 + s) * 1000 + ms) / MsPerDay);
}

TDateTime EncodeDateTime(int y, int m, int d, int h, int mi, int s, int ms) {
    std::int64_t days = static_cast<std::int64_t>(EncodeDate(y, m, d).Value());
    return FromDaysMs(days, static_cast<std::int64_t>(std::llround(EncodeTime(h, mi, s, ms).Value() * MsPerDay)));
}

TDateParts DecodeDateTime(TDateTime dt) {
    std::int64_t total = ToMs(dt);
    std::int64_t days, msOfDay;
    if (dt.Value() >= 0) {
        // Rounding to the millisecond carries into the day here. For example, 1.5 gives total
        // 129600000, which is day 1 and 43200000 ms, that is 1899-12-31 12:00.
        days = total / MsPerDay;
        msOfDay = total % MsPerDay;
    } else {
        // Negative values: the integer part is the day, the fraction (absolute) the time.
        days = static_cast<std::int64_t>(std::trunc(dt.Value()));
        msOfDay = std::llabs(total - days * MsPerDay);
        // Keeps msOfDay below a whole day when rounding reached it.
        if (msOfDay >= MsPerDay) { msOfDay -= MsPerDay; --days; }
    }
    using namespace std::chrono;
    const year_month_day ymd{sys_days(year{1899} / December / 30) + std::chrono::days{days}};
    TDateParts p;
    p.year = static_cast<int>(ymd.year());
    p.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    p.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    p.hour = static_cast<int>(msOfDay / 3600000);
    p.minute = static_cast<int>(msOfDay / 60000 % 60);
    p.second = static_cast<int>(msOfDay / 1000 % 60);
    p.msec = static_cast<int>(msOfDay % 1000);
    return p;
}

TDateTime DateOf(TDateTime dt) {
    TDateParts p = DecodeDateTime(dt);
    return EncodeDate(p.year, p.month, p.day);
}

TDateTime TimeOf(TDateTime dt) {
    TDateParts p = DecodeDateTime(dt);
    return EncodeTime(p.hour, p.minute, p.second, p.msec);
}

int DayOfWeek(TDateTime dt) {
    // 1899-12-30 was a Saturday.
    std::int64_t d = static_cast<std::int64_t>(std::floor(DateOf(dt).Value()));
    // The C++ remainder of a negative d is negative, so 7 is added before the shift. The 6 moves
    // day 0 (Saturday) to 6, giving 7. Day 1 gives (1+13)%7+1 = 1, Sunday, and day -1 gives 6,
    // Friday.
    return static_cast<int>(((d % 7) + 7 + 6) % 7) + 1;
}

TDateTime UnixToLocal(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::time_t LocalToUnix(TDateTime dt) {
    TDateParts p = DecodeDateTime(dt);
    std::tm tm{};
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    // -1 lets mktime decide whether daylight saving applies at that local time. Milliseconds are
    // dropped.
    tm.tm_isdst = -1;
    return mktime(&tm);
}

int LocalUtcOffsetMinutes(TDateTime dt) {
    std::time_t t = LocalToUnix(dt);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_gmtoff is in seconds east of UTC, so a zone three hours behind gives -180.
    return static_cast<int>(tm.tm_gmtoff / 60);
}

TDateTime Now() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    // The milliseconds come from the same clock reading as t and are added as a fraction of a day,
    // because UnixToLocal works in whole seconds.
    return UnixToLocal(t) + ms / static_cast<double>(MsPerDay);
}

TDateTime Date() { return DateOf(Now()); }
