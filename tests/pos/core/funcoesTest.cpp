/*
 * Tests the text helpers: padding, centring and trimming that count characters rather than bytes,
 * locale-independent date and number conversion, rounding, and the old password scramble.
 */
#include "pos/core/funcoes.h"

#include <gtest/gtest.h>

#include <clocale>

#include "platform/Exception.h"

TEST(funcoes, FillingCountsCharactersAndNeverCuts) {
    EXPECT_EQ(AlinhaDireita("abc", 2), "abc");
    // "ação" is four characters in eight bytes, so a width of 6 adds two spaces; text longer than
    // the width is returned uncut.
    EXPECT_EQ(AlinhaDireita("ação", 6), "  ação");
    EXPECT_EQ(AlinhaEsquerda("ab", 5), "ab   ");
    EXPECT_EQ(AlinhaEsquerda("João", 6), "João  ");
    // " FECHAMENTO " has 12 characters, so a width of 40 leaves 28 fill characters, 14 on each
    // side.
    EXPECT_EQ(Centraliza(" FECHAMENTO ", "*", 40), std::string(14, '*') + " FECHAMENTO " + std::string(14, '*'));
    // One character in a width of 4 leaves 3 to fill; each side gets 1 and the odd one is dropped.
    EXPECT_EQ(Centraliza("ç", "-", 4), "-ç-");
    EXPECT_EQ(Centraliza("abcdef", "*", 4), "abcdef");
    EXPECT_EQ(Replica("=-", 3), "=-=-=-");
    EXPECT_EQ(Replica("x", 0), "");
    // A zero or negative count gives an empty string.
    EXPECT_EQ(Replica("x", -2), "");
    EXPECT_EQ(ZerosEsquerda(42, 6), "000042");
    EXPECT_EQ(ZerosEsquerda(1234567, 6), "1234567");
    // Four characters keep "Açaí" whole, even though it is more than four bytes.
    EXPECT_EQ(CortaTexto("Açaí na tigela", 4), "Açaí");
    EXPECT_EQ(RemoveEspacosDireita("  x  "), "  x");
    EXPECT_EQ(RemoveEspacos("  x  "), "x");
    EXPECT_EQ(RemoveEspacos("   "), "");
    EXPECT_EQ(SoNumeros("(96) 3333-4444"), "9633334444");
    EXPECT_TRUE(CampoVazio("   "));
    // A date mask holding only slashes and spaces counts as empty.
    EXPECT_TRUE(CampoVazio("  /  /  "));
    EXPECT_FALSE(CampoVazio("01/01/2024"));
    EXPECT_TRUE(ExisteNaLista("B", {"A", "B"}));
    EXPECT_FALSE(ExisteNaLista("b", {"A", "B"}));
}

TEST(funcoes, ConversionsUnderAnyLocale) {
    // Both locales are run to show that the comma reading does not depend on LC_NUMERIC.
    for (const char* loc : {"C", "pt_BR.UTF-8"}) {
        std::setlocale(LC_ALL, loc);
        EXPECT_EQ(DataSQL("1/2/2024"), "1.2.2024");
        EXPECT_EQ(DataSQL("31/12/2024 "), "31.12.2024");
        EXPECT_DOUBLE_EQ(TextoParaValor("0,5"), 0.5) << loc;
        EXPECT_DOUBLE_EQ(TextoParaValor("1.234,5"), 1234.5) << loc;
        EXPECT_DOUBLE_EQ(TextoParaValor("-3,25"), -3.25) << loc;
        // The grammar of the other number readers: no separator at either end,
        // nothing but the number, and the message names what was typed.
        for (const char* bad : {"", ",5", "12,", "R$ 7.5", "7.5", "1 2", "+-5"})
            EXPECT_THROW(TextoParaValor(bad), EConvertError) << bad;
        try {
            TextoParaValor("abc");
            ADD_FAILURE();
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), "'abc' não é um número válido");
        }
    }
    std::setlocale(LC_ALL, "C");
    // The message names the text as typed, not the digits left of it.
    for (const char* digitado : {"abc", "", "1,2,3", "R$ ,,"}) {
        try {
            TextoParaValor(digitado);
            ADD_FAILURE() << digitado;
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(digitado) + "' não é um número válido");
        }
    }
    // ValorSQL is more lenient than TextoParaValor: a bare leading or trailing comma, a currency
    // prefix and a dot decimal are all accepted.
    struct { const char* in; const char* out; } sql[] = {
        {"1.234,5", "1234.5"}, {"12,5", "12.5"}, {",5", "0.5"}, {"7,", "7.000"}, {"R$ 3.5", "3.5"}, {"-2", "-2"},
    };
    for (auto c : sql) EXPECT_EQ(ValorSQL(c.in), c.out) << c.in;
    // Halves round away from zero: 2.675 gives 2.68, -0.125 gives -0.13 and 2.5 gives 3.
    EXPECT_DOUBLE_EQ(Arredonda(2, 2.675), 2.68);
    EXPECT_DOUBLE_EQ(Arredonda(2, -0.125), -0.13);
    EXPECT_DOUBLE_EQ(Arredonda(0, 2.5), 3);
    // A request for 21 decimals is refused.
    EXPECT_THROW(Arredonda(21, 1), EConvertError);
}

TEST(funcoes, OldPasswordScrambling) {
    EXPECT_EQ(CodificaSenha("A"), std::string(1, 'A' + 18));
    // Each character is shifted by 18 plus its position: 'A'+18, 'A'+19, 'A'+20.
    EXPECT_EQ(CodificaSenha("AAA"), (std::string{'A' + 18, 'A' + 19, 'A' + 20}));
    for (const char* s : {"1234", "segredo", "çãé", "zz~~"})
        EXPECT_EQ(DecodificaSenha(CodificaSenha(s)), s) << s;
    // A character outside the scramble's range throws, while accented Latin text survives the
    // round trip.
    EXPECT_THROW(CodificaSenha("漢"), Exception);
}
