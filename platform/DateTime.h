#pragma once
// TDateTime: days since 1899-12-30 as a double; the fraction is the time of day.
// Local time is the system time zone (tests set TZ).
#include <compare>
#include <cstdint>
#include <ctime>

class TDateTime {
public:
    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double days) : v_(days) {}
    constexpr double Value() const { return v_; }

    constexpr TDateTime& operator+=(double days) { v_ += days; return *this; }
    friend constexpr TDateTime operator+(TDateTime a, double days) { return TDateTime(a.v_ + days); }
    friend constexpr TDateTime operator-(TDateTime a, double days) { return TDateTime(a.v_ - days); }
    friend constexpr double operator-(TDateTime a, TDateTime b) { return a.v_ - b.v_; }
    friend constexpr auto operator<=>(TDateTime, TDateTime) = default;
    friend constexpr bool operator==(TDateTime, TDateTime) = default;

private:
    double v_ = 0;
};

struct TDateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);
// Raise EConvertError on an invalid date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec = 0);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec = 0);
// Splits to the nearest millisecond.
TDateParts DecodeDateTime(TDateTime dt);
TDateTime DateOf(TDateTime dt);  // midnight of the day
TDateTime TimeOf(TDateTime dt);  // time of day only
int DayOfWeek(TDateTime dt);     // 1 = Sunday ... 7 = Saturday

TDateTime Now();
TDateTime Date();
// Local date-time <-> Unix time through the system time zone.
TDateTime UnixToLocal(std::time_t t);
std::time_t LocalToUnix(TDateTime dt);
// UTC offset of the system time zone at the given local date-time, in minutes.
int LocalUtcOffsetMinutes(TDateTime dt);
