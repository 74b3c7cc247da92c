#include "platform/FormatBR.h"

#include <gtest/gtest.h>

#include <clocale>

#include "platform/Exception.h"

TEST(FormatBR, NumbersDatesAndTimes) {
    EXPECT_EQ(FormatBR::Numero(1234567.891, 2), "1.234.567,89");
    EXPECT_EQ(FormatBR::Numero(-1234.5, 2, false), "-1234,50");
    EXPECT_EQ(FormatBR::Numero(0.125, 2), "0,13");
    EXPECT_EQ(FormatBR::Numero(999.0, 0), "999");
    EXPECT_EQ(FormatBR::Moeda(Currency::FromString("1000")), "R$ 1.000,00");
    EXPECT_EQ(FormatBR::DataHora(EncodeDateTime(2024, 3, 5, 7, 8, 9)), "05/03/2024 07:08:09");
}

TEST(FormatBR, ParsingIgnoresTheProcessLocale) {
    for (const char* loc : {"C", "pt_BR.UTF-8"}) {
        std::setlocale(LC_ALL, loc);
        EXPECT_DOUBLE_EQ(FormatBR::ParaNumero("1.234,5"), 1234.5) << loc;
        EXPECT_DOUBLE_EQ(FormatBR::ParaNumero("-0,25"), -0.25) << loc;
        EXPECT_EQ(FormatBR::ParaMoeda("12,345"), Currency::FromString("12.345")) << loc;
        EXPECT_EQ(FormatBR::Numero(1.5, 1), "1,5") << loc;
    }
    std::setlocale(LC_ALL, "C");
    // A typed "." never multiplies an amount: a lone one is the decimal point,
    // several must group thousands.
    struct { const char* texto; const char* valor; } pontos[] = {
        {"12.50", "12.5"}, {"1.5", "1.5"}, {"1.234.567", "1234567"}, {"1.234.567,891", "1234567.891"},
        {"-1.234,50", "-1234.5"}, {"-0,00", "0"}, {"1.000", "1000"}, {"0.125", "0.125"},
    };
    for (auto c : pontos)
        EXPECT_EQ(FormatBR::ParaMoeda(c.texto), Currency::FromString(c.valor)) << c.texto;
    for (const char* bad : {"", "abc", "1,2,3", "--1", "1.23,4", "12.5.0", "1234.567,0", "inf", "nan", ".,5"})
        EXPECT_THROW(FormatBR::ParaNumero(bad), EConvertError) << bad;
    EXPECT_EQ(FormatBR::ParaData("1/2/2024"), EncodeDate(2024, 2, 1));
    EXPECT_THROW(FormatBR::ParaData("31/02/2024"), EConvertError);
    EXPECT_THROW(FormatBR::ParaData("  /  /"), EConvertError);
}
