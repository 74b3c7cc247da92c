/*
 * Tests decimal helpers on doubles: formatting to a count of places with half-away-from-zero
 * rounding, rounding to negative places, shortest plain-digit text, and parsing text into a scaled
 * integer.
 */
#include "platform/Decimal.h"

#include <gtest/gtest.h>

TEST(Decimal, RoundsHalfAwayFromZeroOnTheDecimalValue) {
    struct Case { double v; int places; const char* text; };
    // 1.005, 2.675 and 1.115 lie just below their halves in binary yet round up. 9.995 carries
    // into a new digit, and negatives that round to zero lose their sign.
    const Case cases[] = {
        {0.125, 2, "0.13"},  {1.005, 2, "1.01"},   {2.675, 2, "2.68"},    {-0.125, 2, "-0.13"},
        {1.115, 2, "1.12"},  {0.5, 0, "1"},        {-0.5, 0, "-1"},       {1.4999, 0, "1"},
        {9.995, 2, "10.00"}, {-9.995, 2, "-10.00"}, {123.456789, 4, "123.4568"},
        {0.0001, 2, "0.00"}, {-0.001, 2, "0.00"},  {1e-7, 10, "0.0000001000"},
        {1e20, 0, "100000000000000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decimal::Format(c.v, c.places), c.text) << c.v << " to " << c.places;
    }
    EXPECT_DOUBLE_EQ(decimal::RoundTo(2.675, 2), 2.68);
    // Negative places round left of the point: -2 rounds to hundreds, so 1250 becomes 1300.
    EXPECT_DOUBLE_EQ(decimal::RoundTo(1250, -2), 1300);
    EXPECT_EQ(decimal::RoundText("-1249.9", -2), "-1200");
}

TEST(Decimal, ShortestTextIsPlainDigits) {
    EXPECT_EQ(decimal::ShortestText(0.1), "0.1");
    EXPECT_EQ(decimal::ShortestText(-0.0), "0");
    EXPECT_EQ(decimal::ShortestText(1e21), "1000000000000000000000");
    EXPECT_EQ(decimal::ShortestText(1.5e-5), "0.000015");
}

TEST(Decimal, ParseScaled) {
    std::int64_t v = 0;
    // The fifth place rounds the fourth: -12.34567 at scale 4 is -123456.7, giving -123457.
    ASSERT_TRUE(decimal::ParseScaled("-12.34567", 4, v));
    EXPECT_EQ(v, -123457);
    ASSERT_TRUE(decimal::ParseScaled(".5", 2, v));
    EXPECT_EQ(v, 50);
    // Empty text, a lone sign, a second point, a comma, letters and a value past 64 bits all
    // return false.
    for (const char* bad : {"", "-", "1.2.3", "1,5", "abc", "99999999999999999999"})
        EXPECT_FALSE(decimal::ParseScaled(bad, 4, v)) << bad;
}
