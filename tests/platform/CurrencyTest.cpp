/*
 * Tests a money type held as a 64-bit count of ten-thousandths: conversion from doubles and text,
 * half-away-from-zero rounding, arithmetic with amounts and doubles, and errors instead of
 * wrap-around.
 */
#include "platform/Currency.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/Exception.h"

TEST(Currency, ConvertsAndRounds) {
    EXPECT_EQ(Currency::FromDouble(2.675).ToString(2), "2.68");
    EXPECT_EQ(Currency::FromDouble(0.1 + 0.2).ToString(4), "0.3000");
    EXPECT_EQ(Currency::FromString("-0.125").ToString(2), "-0.13");
    // Raw is the amount times 10000: 12.34567 gives 123456.7, rounded to 123457.
    EXPECT_EQ(Currency::FromString("12.34567").Raw(), 123457);
    EXPECT_EQ(Currency(5).Raw(), 50000);
    EXPECT_EQ(Currency::FromString("1.005").Round(2), Currency::FromString("1.01"));
    // -0.00001 rounds to zero and prints without a minus sign.
    EXPECT_EQ(Currency::FromString("-0.00001").ToString(2), "0.00");
    EXPECT_THROW(Currency::FromString("1,5"), EConvertError);
}

TEST(Currency, ArithmeticKeepsFourPlaces) {
    const Currency a = Currency::FromString("10.10");
    const Currency b = Currency::FromString("3");
    EXPECT_EQ((a + b).ToString(), "13.10");
    EXPECT_EQ((a - b * Currency(4)).ToString(), "-1.90");
    EXPECT_EQ((a / b).ToString(4), "3.3667");
    // 0.00005 is exactly half of the last place, so it rounds away from zero to 0.0001.
    EXPECT_EQ((Currency::FromString("0.0001") * Currency::FromString("0.5")).ToString(4), "0.0001");
    // Quantities and unit prices carry more places than money.
    EXPECT_EQ((Currency::FromString("3") * 0.3333333).ToString(4), "1.0000");
    // 2.5 × 1.23456789 = 3.086419725, which keeps four places as 3.0864.
    EXPECT_EQ((Currency::FromString("2.5") * 1.23456789).ToString(4), "3.0864");
    EXPECT_LT(Currency::FromString("-1"), Currency());
    EXPECT_THROW(a / Currency(), Exception);
    // Beyond the range: an error, never a wrapped-around amount.
    const Currency maximo = Currency::FromRaw(std::numeric_limits<std::int64_t>::max());
    EXPECT_THROW(maximo * Currency(2), EConvertError);
    EXPECT_THROW(Currency::FromString("1000000000") * 1e10, EConvertError);
    EXPECT_THROW(maximo + Currency::FromRaw(1), EConvertError);
    EXPECT_THROW(-maximo - Currency(1), EConvertError);
}
