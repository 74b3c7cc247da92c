/*
 * Tests pt-BR text, which uses "." to group thousands and "," as the decimal point. It covers
 * output of numbers, money and dates, and readers for doubles, Currency, 64-bit integers and dates
 * that refuse anything off a strict grammar, whatever the process locale. An optional second
 * argument caps the decimal places a reader takes, and each error message quotes the text it
 * refused. The last test checks every short text over a small alphabet against a regular
 * expression for that grammar.
 */
#include "platform/FormatBR.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cstdint>
#include <functional>
#include <regex>
#include <string>

#include "platform/Exception.h"

namespace {

// A number written with "." as its decimal point, read the same under any locale.
double Plano(const std::string& texto) {
    double valor = 0;
    std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    return valor;
}

} // namespace

TEST(FormatBR, NumbersDatesAndTimes) {
    // Numero rounds half away from zero, so 0.125 becomes 0,13. A false third argument drops the
    // thousands grouping.
    EXPECT_EQ(FormatBR::Numero(1234567.891, 2), "1.234.567,89");
    EXPECT_EQ(FormatBR::Numero(-1234.5, 2, false), "-1234,50");
    EXPECT_EQ(FormatBR::Numero(0.125, 2), "0,13");
    EXPECT_EQ(FormatBR::Numero(999.0, 0), "999");
    EXPECT_EQ(FormatBR::Moeda(Currency::FromString("1000")), "R$ 1.000,00");
    EXPECT_EQ(FormatBR::DataHora(EncodeDateTime(2024, 3, 5, 7, 8, 9)), "05/03/2024 07:08:09");
}

TEST(FormatBR, ParsingIgnoresTheProcessLocale) {
    for (const char* loc : {"C", "pt_BR.UTF-8"}) {
        // If a locale is not installed, setlocale returns null and keeps the current one, so the
        // loop still runs under C.
        std::setlocale(LC_ALL, loc);
        EXPECT_DOUBLE_EQ(FormatBR::ParaNumero("1.234,5"), 1234.5) << loc;
        EXPECT_DOUBLE_EQ(FormatBR::ParaNumero("-0,25"), -0.25) << loc;
        EXPECT_EQ(FormatBR::ParaMoeda("12,345"), Currency::FromString("12.345")) << loc;
        EXPECT_EQ(FormatBR::Numero(1.5, 1), "1,5") << loc;
    }
    // Back to C, so the rest of this test and later tests do not inherit pt_BR.
    std::setlocale(LC_ALL, "C");
    // A single dotted group such as 1.000 is a thousand. Leading zeros such as 007,5 are allowed
    // only when there is no grouping.
    struct { const char* texto; const char* valor; } validos[] = {
        {"1.234.567", "1234567"}, {"1.234.567,891", "1234567.891"}, {"-1.234,50", "-1234.5"},
        {"-0,00", "0"}, {"1.000", "1000"}, {"+5", "5"}, {"1234567", "1234567"}, {"007,5", "7.5"},
    };
    for (auto c : validos) {
        EXPECT_EQ(FormatBR::ParaMoeda(c.texto), Currency::FromString(c.valor)) << c.texto;
        EXPECT_DOUBLE_EQ(FormatBR::ParaNumero(c.texto), Plano(c.valor)) << c.texto;
    }
    // What a pt-BR number is not: a "." that does not group thousands, blanks,
    // a separator at either end, a second sign.
    for (const char* bad : {"", "abc", "1,2,3", "--1", "+-5", "-+5", "- 5", "1 2 3", " 5", "5 ", "1,5.0", "1,2.5",
                            "5,", ",5", ".5", "5.", "12.50", "1.5", "0.12", "1.23,4", "12.5.0", "1234.567,0",
                            "1.2345", "inf", "nan", ".,5", "1e3", "0x10", "5-", "R$ 5", "0.500", "-0.500",
                            "00.500", "0.500,5", "01.000"}) {
        // 0.500 and 01.000 are refused because a grouped number cannot begin with zero. 1.2345 has
        // a group of four, and 5, and ,5 lack digits on one side.
        EXPECT_THROW(FormatBR::ParaNumero(bad), EConvertError) << bad;
        EXPECT_THROW(FormatBR::ParaMoeda(bad), EConvertError) << bad;
    }
    try {
        FormatBR::ParaNumero("abc");
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' não é um número válido");
    }
    // Day and month may have one digit, so 1/2/2024 is 1 February.
    EXPECT_EQ(FormatBR::ParaData("1/2/2024"), EncodeDate(2024, 2, 1));
    // More places than the field keeps are refused, never rounded away.
    struct { const char* texto; int casas; bool aceito; } casas[] = {
        {"1,5", 0, false}, {"15", 0, true},       {"1,500", 3, true},  {"1,5001", 3, false},
        {"8,00", 2, true}, {"10,505", 2, false},  {"1.000,1", 1, true}, {"-0,25", 1, false},
    };
    // The limit counts the digits written after the comma: 1,500 fits three places, and -0,25
    // fails at one place although its sign and value are fine.
    for (auto c : casas) {
        bool leuNumero = true, leuMoeda = true;
        try { FormatBR::ParaNumero(c.texto, c.casas); } catch (const EConvertError&) { leuNumero = false; }
        try { FormatBR::ParaMoeda(c.texto, c.casas); } catch (const EConvertError&) { leuMoeda = false; }
        EXPECT_EQ(leuNumero, c.aceito) << c.texto;
        EXPECT_EQ(leuMoeda, c.aceito) << c.texto;
    }
    // With no limit given, ParaMoeda still takes at most four places.
    EXPECT_THROW(FormatBR::ParaMoeda("0,12345"), EConvertError) << "Currency keeps four places";
    EXPECT_EQ(FormatBR::ParaMoeda("0,1234"), Currency::FromString("0.1234"));
    try {
        FormatBR::ParaNumero("10,505", 2);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'10,505' tem mais de 2 casas decimais");
    }
    EXPECT_THROW(FormatBR::ParaData("31/02/2024"), EConvertError);
    EXPECT_THROW(FormatBR::ParaData("  /  /"), EConvertError);
    // A year of two digits is of this century; the rules of the date hold.
    struct { const char* texto; TDateTime data; } anos[] = {
        {"16/12/26", EncodeDate(2026, 12, 16)}, {"1/2/00", EncodeDate(2000, 2, 1)},
        {"29/02/28", EncodeDate(2028, 2, 29)},  {"16/12/2026", EncodeDate(2026, 12, 16)},
    };
    for (auto a : anos) EXPECT_EQ(FormatBR::ParaData(a.texto), a.data) << a.texto;
    // 2027 is not a leap year and April has 30 days. Years of one or three digits, or with a sign,
    // are refused.
    for (const char* recusado : {"29/02/27", "31/04/26", "16/12/2", "16/12/026", "16/12/-26"})
        EXPECT_THROW(FormatBR::ParaData(recusado), EConvertError) << recusado;
}

// Whole numbers are read as integers: every digit of a 64-bit number counts
// (a double would lose the last of 2^53 + 1), and what a 64-bit integer cannot
// hold, or a decimal part, is refused.
TEST(FormatBR, IntegersAreReadWithoutPassingThroughADouble) {
    // This is 2^53 + 1; through a double it would become 9.007.199.254.740.992.
    EXPECT_EQ(FormatBR::ParaInteiro("9.007.199.254.740.993"), 9007199254740993);
    EXPECT_EQ(FormatBR::ParaInteiro("9223372036854775807"), INT64_MAX);
    // The magnitude of INT64_MIN is one past INT64_MAX, yet it must be accepted with the minus
    // sign.
    EXPECT_EQ(FormatBR::ParaInteiro("-9.223.372.036.854.775.808"), INT64_MIN);
    // And written back digit by digit.
    EXPECT_EQ(FormatBR::Inteiro(INT64_MAX), "9.223.372.036.854.775.807");
    EXPECT_EQ(FormatBR::Inteiro(INT64_MIN), "-9.223.372.036.854.775.808");
    EXPECT_EQ(FormatBR::Inteiro(9007199254740993, false), "9007199254740993");
    EXPECT_EQ(FormatBR::Inteiro(-999), "-999");
    const struct {
        const char* texto;
        const char* mensagem;
    } recusados[] = {
        {"10000000000000000000", "'10000000000000000000' está fora da faixa dos números inteiros"},
        {"9223372036854775808", "'9223372036854775808' está fora da faixa dos números inteiros"},
        {"-9.223.372.036.854.775.809", "'-9.223.372.036.854.775.809' está fora da faixa dos números inteiros"},
        {"12,5", "'12,5' não é um número inteiro"},
        {"1e3", "'1e3' não é um número válido"},
    };
    // Out-of-range text, a decimal part and an exponent each give their own message.
    for (const auto& r : recusados) {
        try {
            FormatBR::ParaInteiro(r.texto);
            ADD_FAILURE() << r.texto;
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), r.mensagem);
        }
    }
}

// Every text of up to seven characters over a digit, both separators, both
// signs and a blank is read by both readers exactly when it matches the
// grammar, and to the value the grammar gives it.
TEST(FormatBR, ReadersFollowTheGrammarOfAPtBrNumberExhaustively) {
    // An optional sign comes first. It is followed by either a first group of one to three digits
    // not starting with 0 plus one or more dot-and-three-digit groups, or by plain digits of any
    // length. An optional comma with at least one digit may end the number.
    const std::regex gramatica(R"(^[+-]?([1-9]\d{0,2}(\.\d{3})+|\d+)(,\d+)?$)");
    // Five or more decimal digits at the end are more than Currency keeps.
    const std::regex cincoCasas(R"(,\d{5,}$)");
    // Lengths 0 to 7 over these six characters give 1 + 6 + … + 6^7 = 335923 texts to check.
    const std::string alfabeto = "1.,-+ ";
    long aceitos = 0;
    std::string t;
    // Each call checks the current text, then extends it by each character and recurses, so the
    // empty text is checked first.
    std::function<void(size_t)> gerar = [&](size_t resto) {
        const bool valido = std::regex_match(t, gramatica);
        std::string plano;
        // plano is the same number in C notation: grouping dots and a plus are dropped and the
        // comma becomes a point, so -1.234,5 becomes -1234.5.
        for (char c : t)
            if (c != '.' && c != '+') plano += c == ',' ? '.' : c;
        bool leuNumero = true, leuMoeda = true, leuInteiro = true;
        double numero = 0;
        Currency moeda;
        std::int64_t inteiro = 0;
        try { numero = FormatBR::ParaNumero(t); } catch (const EConvertError&) { leuNumero = false; }
        try { moeda = FormatBR::ParaMoeda(t); } catch (const EConvertError&) { leuMoeda = false; }
        try { inteiro = FormatBR::ParaInteiro(t); } catch (const EConvertError&) { leuInteiro = false; }
        // ASSERT inside the lambda only returns from this call; the HasFatalFailure check below
        // stops the rest of the recursion.
        ASSERT_EQ(leuNumero, valido) << "ParaNumero(\"" << t << "\")";
        ASSERT_EQ(leuInteiro, valido && t.find(',') == std::string::npos) << "ParaInteiro(\"" << t << "\")";
        if (leuInteiro) {
            ASSERT_EQ(inteiro, std::stoll(plano)) << t;
        }
        ASSERT_EQ(leuMoeda, valido && !std::regex_search(t, cincoCasas)) << "ParaMoeda(\"" << t << "\")";
        if (leuMoeda) {
            ASSERT_EQ(moeda, Currency::FromString(plano)) << t;
        }
        if (valido) {
            ++aceitos;
            // The comparison is exact, not within a tolerance, so the reader must give the same
            // double as from_chars on plano.
            ASSERT_EQ(numero, Plano(plano)) << t;
        }
        if (resto == 0) return;
        for (char c : alfabeto) {
            t.push_back(c);
            gerar(resto - 1);
            t.pop_back();
            if (HasFatalFailure()) return;
        }
    };
    gerar(7);
    // This guards against a generator that never reaches a valid text, where every rejection would
    // agree trivially.
    EXPECT_GT(aceitos, 0);
}
