/*
 * Tests TTimeZoneConf, where the detection mode decides whether an offset text is kept. Switching
 * into tzManual fills the text from the machine's zone unless the mode is already manual, a blank
 * text falls back to that zone, and leaving manual clears the text. TimeZoneStr validates its
 * input with one message per broken rule and keeps the old value on failure. Assign copies both
 * mode and text, and ObterTimeZoneConf returns the same instance on each call.
 */
#include "fiscal/base/FiscTimeZoneConf.h"

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "tests/support/TimeZoneGuard.h"

TEST(FiscTimeZoneConf, ModoDeteccao) {
    // Manaus fixes the machine offset at -04:00, so the fallback value is predictable.
    TimeZoneGuard tz("America/Manaus");
    TTimeZoneConf conf;
    EXPECT_EQ(conf.ModoDeteccao(), TTimeZoneModoDeteccao::tzSistema);
    EXPECT_EQ(conf.TimeZoneStr(), "");
    conf.TimeZoneStr("-03:00");  // ignored outside tzManual
    EXPECT_EQ(conf.TimeZoneStr(), "");
    conf.ModoDeteccao(TTimeZoneModoDeteccao::tzManual);  // takes the machine's offset
    EXPECT_EQ(conf.TimeZoneStr(), "-04:00");
    conf.TimeZoneStr("+14:00");
    conf.ModoDeteccao(TTimeZoneModoDeteccao::tzManual);  // unchanged: keeps it
    EXPECT_EQ(conf.TimeZoneStr(), "+14:00");
    conf.TimeZoneStr("  ");
    EXPECT_EQ(conf.TimeZoneStr(), "-04:00");
    conf.ModoDeteccao(TTimeZoneModoDeteccao::tzPorUF);
    EXPECT_EQ(conf.TimeZoneStr(), "");
}

TEST(FiscTimeZoneConf, TimeZoneStrInvalido) {
    TTimeZoneConf conf;
    conf.ModoDeteccao(TTimeZoneModoDeteccao::tzManual);
    conf.TimeZoneStr("-03:00");
    // Length is checked first, then the sign, then the colon in fourth place, then the hour range
    // -11 to +14 (a non-digit hour fails there), then the minutes from 0 to 59.
    struct Caso { const char* valor; const char* mensagem; } casos[] = {
        {"03:00", "Tamanho de TimeZone deve ser 6. Ex: -03:00"},
        {"-03:000", "Tamanho de TimeZone deve ser 6. Ex: -03:00"},
        {"*03:00", "Primeiro caractere deve ser \"+,-\". Ex: -03:00"},
        {"-03-00", "Quarto caractere deve ser \":\". Ex: -03:00"},
        {"-12:00", "Hora deve estar entre -11 a +14. Ex: -03:00"},
        {"+15:00", "Hora deve estar entre -11 a +14. Ex: -03:00"},
        {"-0a:00", "Hora deve estar entre -11 a +14. Ex: -03:00"},
        {"+03:60", "Minuto deve estar entre 0 a 59. Ex: -03:00"},
        {"+03:x0", "Minuto deve estar entre 0 a 59. Ex: -03:00"},
    };
    for (const auto& c : casos) {
        try {
            conf.TimeZoneStr(c.valor);
            ADD_FAILURE() << c.valor << " aceito";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.mensagem) << c.valor;
        }
        // A rejected value leaves the previous text in place.
        EXPECT_EQ(conf.TimeZoneStr(), "-03:00");
    }
    // Both hour bounds, a 45-minute offset and a negative zero hour are accepted.
    for (const char* ok : {"-11:00", "+14:00", "+05:45", "-00:30"}) {
        conf.TimeZoneStr(ok);
        EXPECT_EQ(conf.TimeZoneStr(), ok);
    }
}

TEST(FiscTimeZoneConf, AssignECompartilhado) {
    TTimeZoneConf origem;
    origem.ModoDeteccao(TTimeZoneModoDeteccao::tzManual);
    origem.TimeZoneStr("+09:30");
    TTimeZoneConf copia;
    copia.Assign(origem);
    EXPECT_EQ(copia.ModoDeteccao(), TTimeZoneModoDeteccao::tzManual);
    EXPECT_EQ(copia.TimeZoneStr(), "+09:30");
    // The same address on two calls shows that one shared instance is returned.
    EXPECT_EQ(&ObterTimeZoneConf(), &ObterTimeZoneConf());
}
