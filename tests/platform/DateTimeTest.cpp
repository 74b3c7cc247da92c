/*
 * Tests date-times held as a day count from 30 December 1899 with the time of day as a fraction.
 * It covers encoding and decoding to the millisecond, refusing impossible dates and times, weekday
 * numbers, and local-to-Unix conversion under TZ.
 */
#include "platform/DateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Exception.h"

TEST(DateTime, SerialNumbersMatchTheClassicEpoch) {
    // Day 0 is 1899-12-30, so 1900-01-01 is day 2 and earlier dates go negative. Noon adds half a
    // day.
    EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30).Value(), 0);
    EXPECT_DOUBLE_EQ(EncodeDate(1900, 1, 1).Value(), 2);
    EXPECT_DOUBLE_EQ(EncodeDate(2024, 2, 29).Value(), 45351);
    EXPECT_DOUBLE_EQ(EncodeDateTime(2024, 2, 29, 12, 0, 0).Value(), 45351.5);
    EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 29).Value(), -1);
}

TEST(DateTime, DecodeRoundTripsToTheMillisecond) {
    // 1850 lies before day 0, so negative serials must decode too.
    for (auto [y, m, d, h, mi, s, ms] : {std::tuple{2024, 12, 31, 23, 59, 59, 999}, {2000, 1, 1, 0, 0, 0, 0},
                                         {1999, 6, 15, 13, 7, 42, 123}, {1850, 3, 1, 6, 30, 0, 0}}) {
        TDateParts p = DecodeDateTime(EncodeDateTime(y, m, d, h, mi, s, ms));
        EXPECT_EQ(std::tuple(p.year, p.month, p.day, p.hour, p.minute, p.second, p.msec),
                  std::tuple(y, m, d, h, mi, s, ms));
    }
}

TEST(DateTime, RejectsInvalidDates) {
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(2024, 13, 1), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0), EConvertError);
    // Days of the week run from 1 for Sunday to 7 for Saturday.
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 12, 1)), 1);  // a Sunday
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 12, 7)), 7);
}

TEST(DateTime, LocalOffsetFollowsTheSystemZone) {
    // TZ is saved, set and restored around the checks, and tzset makes the C library reread it. A
    // failed EXPECT does not leave the test, so the restore still runs.
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    setenv("TZ", "America/Sao_Paulo", 1);
    tzset();
    EXPECT_EQ(LocalUtcOffsetMinutes(EncodeDate(2024, 7, 1)), -180);
    EXPECT_EQ(LocalUtcOffsetMinutes(EncodeDate(2018, 1, 10)), -120);  // daylight saving then
    const TDateTime t = EncodeDateTime(2024, 7, 1, 10, 30, 0);
    EXPECT_EQ(UnixToLocal(LocalToUnix(t)), t);
    if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    tzset();
}
