/*
 * Exercises the Brazilian date-time helpers. It covers the state code table, the offset each state
 * gets under the three detection modes, the daylight-saving seasons and Easter dates, and the
 * writers and parsers of date-time texts. Every test runs on the fixture, which copies the shared
 * time-zone configuration in SetUp and puts it back in TearDown, so Modo can switch modes without
 * leaking into the next test. Tests that depend on the machine's zone set it through
 * TimeZoneGuard. Two of them compare the state rule with the system tz database, reading it
 * through mktime and localtime_r.
 */
#include "fiscal/base/FiscDataHora.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Exception.h"
#include "tests/support/TimeZoneGuard.h"

namespace {

// Restores the shared time-zone settings after each test.
class FiscDataHoraTest : public ::testing::Test {
protected:
    // Copies the global configuration into salvo_ before the test body can change it.
    void SetUp() override { salvo_.Assign(ObterTimeZoneConf()); }
    // Restoring here keeps a mode set by one test, such as tzManual with +01:30, from changing the
    // offsets that later tests expect.
    void TearDown() override { ObterTimeZoneConf().Assign(salvo_); }

    // Sets the mode first and the offset text after it, because TimeZoneStr is ignored outside
    // tzManual (see FiscTimeZoneConfTest) and the reverse order would drop the text. An empty fuso
    // leaves whatever offset the mode change produced.
    static void Modo(TTimeZoneModoDeteccao modo, const std::string& fuso = "") {
        ObterTimeZoneConf().ModoDeteccao(modo);
        if (!fuso.empty()) ObterTimeZoneConf().TimeZoneStr(fuso);
    }

    TTimeZoneConf salvo_;
};

// Turns an offset in seconds, as tm_gmtoff gives it, into the ±HH:MM text the library returns. For
// example, -10800 is 180 minutes, which is hour 3 and minute 0, giving "-03:00". The sign is taken
// from the input because the division works on the absolute value.
std::string FusoDeSegundos(long segundos) {
    char buf[32];
    const long m = std::labs(segundos) / 60;
    std::snprintf(buf, sizeof buf, "%c%02ld:%02ld", segundos < 0 ? '-' : '+', m / 60, m % 60);
    return buf;
}

} // namespace

// Several codes from 90 up also map to DF, and an unknown code maps to an empty text. The reverse
// lookup is case sensitive and gives 0 for an unknown state.
TEST_F(FiscDataHoraTest, TabelaDeEstados) {
    EXPECT_EQ(CodigoUFParaUF(35), "SP");
    EXPECT_EQ(CodigoUFParaUF(53), "DF");
    EXPECT_EQ(CodigoUFParaUF(91), "DF");
    EXPECT_EQ(CodigoUFParaUF(90), "DF");
    EXPECT_EQ(CodigoUFParaUF(99), "");
    EXPECT_EQ(UFParaCodigoUF("SP"), 35);
    EXPECT_EQ(UFParaCodigoUF("sp"), 0);
    EXPECT_EQ(UFParaCodigoUF("EX"), 0);
    // Every row goes both ways.
    int linhas = 0;
    // Walks every code below 100 and skips 90 and up, because those share DF with 53 and would not
    // map back to themselves. That leaves one row per state plus DF, 27 in all.
    for (int c = 0; c < 100; ++c) {
        const std::string uf = CodigoUFParaUF(c);
        if (uf.empty() || c >= 90) continue;
        ++linhas;
        EXPECT_EQ(UFParaCodigoUF(uf), c) << uf;
    }
    EXPECT_EQ(linhas, 27);
}

// With tzPorUF the offset depends on the state and the date. SP and MT are one hour ahead in
// December 2018, inside a season, but not in December 2019, while AM, AC and BA keep their
// standard offset.
TEST_F(FiscDataHoraTest, FusoPelaRegraDoEstado) {
    Modo(TTimeZoneModoDeteccao::tzPorUF);
    const TDateTime dez2018 = EncodeDate(2018, 12, 1), dez2019 = EncodeDate(2019, 12, 1);
    EXPECT_EQ(ObterFusoHorario("SP", dez2018), "-02:00");
    EXPECT_EQ(ObterFusoHorario("SP", dez2019), "-03:00");
    EXPECT_EQ(ObterFusoHorario("MT", dez2018), "-03:00");
    EXPECT_EQ(ObterFusoHorario("MT", dez2019), "-04:00");
    EXPECT_EQ(ObterFusoHorario("AM", dez2018), "-04:00");
    EXPECT_EQ(ObterFusoHorario("AC", dez2018), "-05:00");
    EXPECT_EQ(ObterFusoHorario("BA", dez2018), "-03:00");
    // An empty or unknown sign here falls to DF and gets the season, while "XX" gets the plain
    // -03:00.
    EXPECT_EQ(ObterFusoHorario("", dez2018), "-02:00");    // as DF
    EXPECT_EQ(ObterFusoHorario("91", dez2018), "-02:00");  // as DF
    EXPECT_EQ(ObterFusoHorario("XX", dez2018), "-03:00");
    // The 900 milliseconds are dropped, not rounded, in the written text.
    EXPECT_EQ(DataHoraComFusoUF(35, EncodeDateTime(2024, 5, 10, 14, 30, 59, 900)), "2024-05-10T14:30:59-03:00");
    EXPECT_EQ(DataHoraComFusoSiglaUF("RO", EncodeDateTime(2024, 5, 10, 8, 0, 0)), "2024-05-10T08:00:00-04:00");
}

// tzManual returns the configured text whatever the state or date. tzSistema reads the process's
// zone, which TimeZoneGuard swaps per block; that is why SP yields Manaus's -04:00.
TEST_F(FiscDataHoraTest, FusoManualEDoSistema) {
    Modo(TTimeZoneModoDeteccao::tzManual, "+01:30");
    EXPECT_EQ(ObterFusoHorario("SP", EncodeDate(2018, 12, 1)), "+01:30");
    EXPECT_EQ(DataHoraComFusoUF(35, EncodeDateTime(2024, 5, 10, 1, 2, 3)), "2024-05-10T01:02:03+01:30");
    Modo(TTimeZoneModoDeteccao::tzSistema);
    {
        TimeZoneGuard tz("America/Manaus");
        EXPECT_EQ(ObterFusoHorario("SP", EncodeDate(2018, 12, 1)), "-04:00");
    }
    {
        TimeZoneGuard tz("UTC");
        EXPECT_EQ(FusoHorarioSistema(), "+00:00");
    }
    {
        TimeZoneGuard tz("Asia/Kolkata");
        // A half-hour zone shows that minutes are written as well as hours.
        EXPECT_EQ(FusoHorarioSistema(), "+05:30");
    }
}

TEST_F(FiscDataHoraTest, TemporadasDoHorarioDeVerao) {
    struct Temporada { TDateTime inicio, fim; } temporadas[] = {
        {EncodeDate(2011, 10, 16), EncodeDate(2012, 2, 26)},  // carnival Sunday 2012-02-19: one week later
        {EncodeDate(2014, 10, 19), EncodeDate(2015, 2, 22)},  // carnival Sunday 2015-02-15
        {EncodeDate(2017, 10, 15), EncodeDate(2018, 2, 18)},  // carnival Sunday 2018-02-11: stands
        {EncodeDate(2018, 11, 4), EncodeDate(2019, 2, 17)},
    };
    // TDateTime counts days, so 1.0 / 86400 is one second; each season is probed one second
    // outside and exactly on its edges.
    for (const auto& t : temporadas) {
        EXPECT_FALSE(HorarioDeVeraoUF("SP", t.inicio - 1.0 / 86400));
        EXPECT_TRUE(HorarioDeVeraoUF("SP", t.inicio));
        EXPECT_TRUE(HorarioDeVeraoUF("SP", t.fim));  // only its midnight
        EXPECT_FALSE(HorarioDeVeraoUF("SP", t.fim + 1.0 / 86400));
        // BA, ten days into each season, never gets daylight saving.
        EXPECT_FALSE(HorarioDeVeraoUF("BA", t.inicio + 10));
    }
    // From late 2019 on there is no season, and both bound functions return the zero TDateTime for
    // those years.
    EXPECT_FALSE(HorarioDeVeraoUF("SP", EncodeDate(2019, 11, 10)));
    EXPECT_FALSE(HorarioDeVeraoUF("SP", EncodeDate(2020, 1, 10)));
    EXPECT_EQ(InicioHorarioVerao(2019), TDateTime());
    EXPECT_EQ(FimHorarioVerao(2020), TDateTime());
    // Easter results falling in both March and April are checked.
    EXPECT_EQ(DataPascoa(2024), EncodeDate(2024, 3, 31));
    EXPECT_EQ(DataPascoa(2019), EncodeDate(2019, 4, 21));
    EXPECT_EQ(DataPascoa(2008), EncodeDate(2008, 3, 23));
}

// The state rule against the system's tz database, one check per day at local
// noon from 2008 (the first season fixed by the rule) to 2020.
TEST_F(FiscDataHoraTest, RegraDoEstadoConfereComTzdata) {
    // anoInicial lets a zone start later where its tzdata history departs from the state rule
    // before that year.
    struct Zona { const char* tz; const char* uf; int anoInicial; } zonas[] = {
        {"America/Sao_Paulo", "SP", 2008},
        {"America/Sao_Paulo", "RJ", 2008},
        {"America/Campo_Grande", "MS", 2008},
        {"America/Cuiaba", "MT", 2008},
        {"America/Manaus", "AM", 2008},
        {"America/Recife", "PE", 2008},
        {"America/Belem", "PA", 2008},
        {"America/Porto_Velho", "RO", 2008},
        {"America/Rio_Branco", "AC", 2014},  // Acre was at -04:00 from mid-2008 to late 2013
    };
    for (const auto& z : zonas) {
        TimeZoneGuard guarda(z.tz);
        // Starts at local noon on 1 January, with tm_isdst -1 so that mktime decides daylight
        // saving itself.
        std::tm inicio{};
        inicio.tm_year = z.anoInicial - 1900;
        inicio.tm_mon = 0;
        inicio.tm_mday = 1;
        inicio.tm_hour = 12;
        inicio.tm_isdst = -1;
        int divergencias = 0;
        // Steps 86400 seconds per sample. Across a daylight-saving change the local hour moves to
        // 13 or back to 12, so no sample lands near the midnight transitions.
        for (std::time_t t = mktime(&inicio); ; t += 86400) {
            std::tm local{};
            localtime_r(&t, &local);
            // The loop ends at the first local date in 2021.
            if (local.tm_year + 1900 > 2020) break;
            const TDateTime dt = EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                                local.tm_hour, local.tm_min, local.tm_sec);
            const std::string esperado = FusoDeSegundos(local.tm_gmtoff);
            // A day matches only if both the offset text and the daylight-saving flag agree with
            // tzdata.
            const bool confere = FusoHorarioPorUF(z.uf, dt) == esperado &&
                                 HorarioDeVeraoUF(z.uf, dt) == (local.tm_isdst > 0);
            // Only the first three mismatches per zone are printed, so a systematic error does not
            // flood the output; divergencias still counts them all.
            if (!confere && ++divergencias <= 3)
                ADD_FAILURE() << z.tz << " " << DataHoraParaISO(dt) << ": " << FusoHorarioPorUF(z.uf, dt)
                              << " != " << esperado << " (isdst " << local.tm_isdst << ")";
        }
        EXPECT_EQ(divergencias, 0) << z.tz;
    }
}

// Fernando de Noronha has its own offset inside PE: it never had the season either.
TEST_F(FiscDataHoraTest, NoronhaSemHorarioDeVerao) {
    TimeZoneGuard guarda("America/Noronha");
    for (int ano = 2008; ano <= 2020; ++ano) {
        // Noon on the 15th of the months a season can span; the PE answer must equal tzdata's
        // daylight-saving flag for Noronha.
        for (int mes : {1, 2, 11, 12}) {
            std::tm tm{};
            tm.tm_year = ano - 1900;
            tm.tm_mon = mes - 1;
            tm.tm_mday = 15;
            tm.tm_hour = 12;
            tm.tm_isdst = -1;
            std::time_t t = mktime(&tm);
            std::tm local{};
            localtime_r(&t, &local);
            EXPECT_EQ(local.tm_isdst > 0, HorarioDeVeraoUF("PE", EncodeDate(ano, mes, 15)));
        }
    }
}

// Plain ISO drops the milliseconds and the offset. The UTC writer appends Z for an empty offset
// and keeps .zzz only when asked. FormatarData with a pattern writes only the date part, so hh:nn
// prints 00:00.
TEST_F(FiscDataHoraTest, TextosDeDataHora) {
    const TDateTime dt = EncodeDateTime(2024, 5, 10, 14, 30, 59, 900);
    EXPECT_EQ(DataHoraParaISO(dt), "2024-05-10T14:30:59");
    EXPECT_EQ(DataHoraParaISOComFuso(dt, "-03:00"), "2024-05-10T14:30:59-03:00");
    EXPECT_EQ(DataHoraParaISOUTC("", true, dt), "2024-05-10T14:30:59.900Z");
    EXPECT_EQ(DataHoraParaISOUTC("", false, dt), "2024-05-10T14:30:59Z");
    EXPECT_EQ(DataHoraParaISOUTC("-03:00", false, dt), "2024-05-10T14:30:59-03:00");
    EXPECT_EQ(DataHoraParaTextoCompacto(dt), "20240510143059");
    EXPECT_EQ(FormatarData(dt), "10/05/2024");
    EXPECT_EQ(FormatarData("YYYY-MM-DD hh:nn", dt), "2024-05-10 00:00");
    EXPECT_EQ(FormatarDataHora(dt), "10/05/2024 14:30:59");
    EXPECT_EQ(FormatarDataHora("d/m/yy h:mm", EncodeDateTime(2024, 1, 2, 3, 4, 5)), "2/1/24 3:04");
    // Day and month names come out in Portuguese: long forms with dddd and mmmm, abbreviations
    // with ddd and mmm.
    EXPECT_EQ(FormatarDataHora("dddd, dd 'de' mmmm 'de' yyyy", dt), "sexta-feira, 10 de maio de 2024");
    EXPECT_EQ(FormatarDataHora("ddd dd-mmm hh:nn:ss.zzz", dt), "sex 10-mai 14:30:59.900");
    // Neither adjuster changes the time here, whether given SP's code or AC's letters.
    EXPECT_EQ(AjustarDataFusoUF(35, dt), dt);
    EXPECT_EQ(AjustarDataFusoSiglaUF("AC", dt), dt);
}

TEST_F(FiscDataHoraTest, DesignadoresDeFuso) {
    // A designator is Z or z alone, or a sign, two hour digits, a colon and two minute digits.
    for (const char* f : {"Z", "z", "-03:00", "+14:00"}) EXPECT_TRUE(EhFusoHorario(f)) << f;
    for (const char* f : {"", "03:00", "-0300", "-03:0a", "-3:00", "ZZ"}) EXPECT_FALSE(EhFusoHorario(f)) << f;
    EXPECT_TRUE(TemFusoHorario("2024-05-10T10:00:00-03:00"));
    EXPECT_TRUE(TemFusoHorario("2024-05-10T10:00:00Z"));
    EXPECT_FALSE(TemFusoHorario("2024-05-10T10:00:00"));
    EXPECT_FALSE(TemFusoHorario(""));
    // Blanks around the text are trimmed before the offset is cut, and a text without an offset
    // comes back unchanged.
    EXPECT_EQ(RemoverFusoHorario(" 2024-05-10T10:00:00-03:00 "), "2024-05-10T10:00:00");
    EXPECT_EQ(RemoverFusoHorario("2024-05-10T10:00:00Z"), "2024-05-10T10:00:00");
    EXPECT_EQ(RemoverFusoHorario("2024-05-10"), "2024-05-10");
}

// One reader of the offset a time ends with, for every layer: a real offset
// (minutes up to 59, within ±14:00) or "Z"; anything else is none.
TEST_F(FiscDataHoraTest, MinutosDoFuso) {
    // The minutes are those to add to local time to reach UTC, so the sign flips. -03:00 gives 180
    // and +05:45 gives -(5*60+45) = -345. Unlike EhFusoHorario, this reader refuses a lowercase z,
    // and it refuses offsets past ±14:00.
    const std::vector<std::pair<std::string, std::optional<int>>> casos{
        {"2024-05-10T10:00:00-03:00", 180},
        {"-03:00", 180},
        {"+02:00", -120},
        {"-12:00", 720},
        {"+14:00", -840},
        {"-14:00", 840},
        {"+05:45", -345},
        {"-00:00", 0},
        {"+00:00", 0},
        {"10:00:00Z", 0},
        {"Z", 0},
        {"-99:99", std::nullopt},
        {"2024-05-10T10:00:00-99:99", std::nullopt},
        {"+14:01", std::nullopt},
        {"-14:30", std::nullopt},
        {"-15:00", std::nullopt},
        {"-03:60", std::nullopt},
        {"+1a:00", std::nullopt},
        {"-0300", std::nullopt},
        {"-3:00", std::nullopt},
        {"03:00", std::nullopt},
        {"z", std::nullopt},
        {"10:00:00", std::nullopt},
        {"2024-05-10", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [texto, minutos] : casos) EXPECT_EQ(MinutosParaUTC(texto), minutos) << texto;
}

TEST_F(FiscDataHoraTest, ConversaoEntreFusos) {
    const TDateTime local = EncodeDateTime(2024, 5, 10, 21, 30, 0);
    const TDateTime utc = EncodeDateTime(2024, 5, 11, 0, 30, 0);
    // 21:30 at -03:00 is 00:30 UTC on the next day; ConverterFusoHorario with true takes it back
    // to local time.
    EXPECT_NEAR(DataHoraParaUTC("-03:00", local).Value(), utc.Value(), 1e-9);
    EXPECT_NEAR(ConverterFusoHorario("-03:00", true, utc).Value(), local.Value(), 1e-9);
    // +05:30 subtracts five and a half hours, so 21:30 becomes 16:00.
    EXPECT_NEAR(DataHoraParaUTC("+05:30", local).Value(), EncodeDateTime(2024, 5, 10, 16, 0, 0).Value(), 1e-9);
    // Round trip through any offset gives the same instant back.
    for (const char* f : {"-05:00", "-02:00", "+00:00", "+09:45", "+14:00"}) {
        const TDateTime ida = DataHoraParaUTC(f, local);
        EXPECT_NEAR(ConverterFusoHorario(f, true, ida).Value(), local.Value(), 1e-9) << f;
    }
    // Offsets that MinutosParaUTC rejects, and the colon-less -0300, make the result the zero
    // TDateTime rather than a shifted time.
    for (const char* f : {"-15:00", "+14:01", "-99:99", "-03:60"})
        EXPECT_EQ(DataHoraParaUTC(f, local), TDateTime()) << f;
    EXPECT_EQ(DataHoraParaUTC("-0300", local), TDateTime());
    {
        TimeZoneGuard tz("America/Manaus");  // empty offset: the machine's
        // Manaus is four hours behind UTC, so 21:30 becomes 01:30 on the 11th.
        EXPECT_NEAR(DataHoraParaUTC("", local).Value(), EncodeDateTime(2024, 5, 11, 1, 30, 0).Value(), 1e-9);
    }
    // Zero means now.
    TimeZoneGuard tz("UTC");
    // The tolerance of two seconds, in days, covers the time between the two clock reads.
    EXPECT_NEAR(DataHoraParaUTC("+00:00", TDateTime()).Value(), Now().Value(), 2.0 / 86400);
}

// DataHoraAtualUF takes its configuration as an argument. Under UTC, a fresh TTimeZoneConf gives
// the machine's now, tzPorUF gives AC's five hours behind, and tzManual gives the configured
// +02:00 ahead.
TEST_F(FiscDataHoraTest, DataHoraAtualDoEstado) {
    TimeZoneGuard tz("UTC");
    TTimeZoneConf conf;
    EXPECT_NEAR(DataHoraAtualUF(conf, "AC").Value(), Now().Value(), 2.0 / 86400);
    conf.ModoDeteccao(TTimeZoneModoDeteccao::tzPorUF);
    EXPECT_NEAR(DataHoraAtualUF(conf, "AC").Value(), Now().Value() - 5.0 / 24, 2.0 / 86400);
    // After that call the global configuration reports tzPorUF; TearDown puts the saved settings
    // back.
    EXPECT_EQ(ObterTimeZoneConf().ModoDeteccao(), TTimeZoneModoDeteccao::tzPorUF);
    conf.ModoDeteccao(TTimeZoneModoDeteccao::tzManual);
    conf.TimeZoneStr("+02:00");
    EXPECT_NEAR(DataHoraAtualUF(conf, "SP").Value(), Now().Value() + 2.0 / 24, 2.0 / 86400);
}

TEST_F(FiscDataHoraTest, LeituraComFormato) {
    // Empty and "0" read as the zero TDateTime.
    EXPECT_EQ(TextoParaDataHora(""), TDateTime());
    EXPECT_EQ(TextoParaDataHora("0"), TDateTime());
    EXPECT_EQ(TextoParaDataHora("10/05/2024 14:30:59"), EncodeDateTime(2024, 5, 10, 14, 30, 59));
    // Without a format the text is read day first, - is accepted as a separator, and a trailing
    // offset is dropped, not applied.
    EXPECT_EQ(TextoParaDataHora("10-05-2024 14:30:59-03:00"), EncodeDateTime(2024, 5, 10, 14, 30, 59));
    EXPECT_EQ(TextoParaDataHora("2024-05-10 14:30", "YYYY-MM-DD hh:nn"), EncodeDateTime(2024, 5, 10, 14, 30, 0));
    EXPECT_EQ(TextoParaDataHora("05.10.2024", "MM.DD.YYYY"), EncodeDate(2024, 5, 10));
    // A T between date and time is accepted where the format has a space.
    EXPECT_EQ(TextoParaDataHora("2024-05-10T14:30:59", "YYYY-MM-DD hh:nn:ss"), EncodeDateTime(2024, 5, 10, 14, 30, 59));
    // The two-digit year 24 reads as 2024.
    EXPECT_EQ(TextoParaDataHora("10/05/24"), EncodeDate(2024, 5, 10));
    // A format that lacks a part of the date (or all of it) reads day, month, year.
    for (const char* formato : {"MM/YYYY", "DD/MM", "hh:nn", "YY"})
        EXPECT_EQ(TextoParaDataHora("10/05/2024", formato), EncodeDate(2024, 5, 10)) << formato;
    // Impossible dates, out-of-range hours and words throw EConvertError; the Def variant returns
    // its default in their place.
    EXPECT_THROW(TextoParaDataHora("31/02/2024"), EConvertError);
    EXPECT_THROW(TextoParaDataHora("10/05/2024 25:00"), EConvertError);
    EXPECT_THROW(TextoParaDataHora("ontem"), EConvertError);
    const TDateTime padrao = EncodeDate(2000, 1, 1);
    EXPECT_EQ(TextoParaDataHoraDef("", "", padrao), padrao);
    EXPECT_EQ(TextoParaDataHoraDef("xx", "", padrao), padrao);
    EXPECT_EQ(TextoParaDataHoraDef("01/02/2003", "", padrao), EncodeDate(2003, 2, 1));
}

TEST_F(FiscDataHoraTest, LeituraDeDatasNormalizadas) {
    // Compact and year-month texts get day 1, Portuguese and English month abbreviations become
    // numbers, an ISO fraction and offset are dropped, and all-zero dates give the zero TDateTime.
    EXPECT_EQ(TextoParaData("20240510"), EncodeDate(2024, 5, 10));
    EXPECT_EQ(TextoParaData("202405"), EncodeDate(2024, 5, 1));
    EXPECT_EQ(TextoParaData("2024-05"), EncodeDate(2024, 5, 1));
    EXPECT_EQ(TextoParaData("05/2024", "DD/MM/YYYY"), EncodeDate(2024, 5, 1));
    EXPECT_EQ(TextoParaData("10-MAI-2024", "DD/MM/YYYY"), EncodeDate(2024, 5, 10));
    EXPECT_EQ(TextoParaData("10-oct-24", "DD/MM/YYYY"), EncodeDate(2024, 10, 10));
    EXPECT_EQ(TextoParaData("2024-05-10T14:30:59.123-03:00"), EncodeDateTime(2024, 5, 10, 14, 30, 59));
    EXPECT_EQ(TextoParaData("2024-05-10T14:30:59Z"), EncodeDateTime(2024, 5, 10, 14, 30, 59));
    EXPECT_EQ(TextoParaData(""), TDateTime());
    EXPECT_EQ(TextoParaData("0000-00-00"), TDateTime());
    EXPECT_EQ(TextoParaData("00/00/0000", "DD/MM/YYYY"), TDateTime());
    // Without a format, 05/2024 is not taken as month and year and throws, while the DD/MM/YYYY
    // format above accepts it.
    EXPECT_THROW(TextoParaData("05/2024"), EConvertError);

    EXPECT_EQ(NomesMesesParaNumeros("10-DEZ-2024"), "10-12-2024");
    // Normalizing pads day and month to two digits and fills in a missing day and a two-digit
    // year. The date-time form also accepts a lowercase t, drops the fraction and keeps the
    // offset.
    EXPECT_EQ(NormalizarData("2024/5"), "2024/05/01");
    EXPECT_EQ(NormalizarData("1/5/24"), "01/05/2024");
    EXPECT_EQ(NormalizarDataHora("2024-05-10t14:30:59.5+01:00"), "2024/05/10 14:30:59+01:00");
    // Separators are replaced by the ones given, and the Z is dropped.
    EXPECT_EQ(AjustarSeparadoresDataHora("2024.05-10 10:00Z", '/', ':'), "2024/05/10 10:00");
}

TEST_F(FiscDataHoraTest, LeituraIsoECompacta) {
    // The ISO reader keeps milliseconds. A non-numeric hour reads as 0, while a non-numeric month
    // throws.
    EXPECT_EQ(TextoISOParaDataHora("2024-05-10T14:30:59.123"), EncodeDateTime(2024, 5, 10, 14, 30, 59, 123));
    EXPECT_EQ(TextoISOParaDataHora("2024-05-10"), EncodeDate(2024, 5, 10));
    EXPECT_EQ(TextoISOParaDataHora("2024-05-10Txx:30"), EncodeDateTime(2024, 5, 10, 0, 30, 0));
    EXPECT_THROW(TextoISOParaDataHora("2024-xx-10"), EConvertError);
    // The compact reader trims blanks and accepts a date alone. It returns the zero TDateTime for
    // a month of 13 or for non-digits instead of throwing.
    EXPECT_EQ(TextoCompactoParaDataHora(" 20240510143059 "), EncodeDateTime(2024, 5, 10, 14, 30, 59));
    EXPECT_EQ(TextoCompactoParaDataHora("20240510"), EncodeDate(2024, 5, 10));
    EXPECT_EQ(TextoCompactoParaDataHora("20241310"), TDateTime());
    EXPECT_EQ(TextoCompactoParaDataHora("abc"), TDateTime());
}

// Every writer format reads back through the parsers, with and without offsets.
TEST_F(FiscDataHoraTest, IdaEVoltaDosTextos) {
    // The times are a leap day, the last second of a year and an ordinary afternoon. None has
    // milliseconds, so writers that drop them still round-trip exactly.
    for (const TDateTime dt : {EncodeDateTime(2008, 2, 29, 0, 0, 0), EncodeDateTime(2019, 12, 31, 23, 59, 59),
                               EncodeDateTime(2024, 5, 10, 14, 30, 59)}) {
        EXPECT_EQ(TextoParaData(DataHoraParaISO(dt)), dt);
        for (const char* f : {"-03:00", "-05:00", "+01:00"})
            EXPECT_EQ(TextoParaData(DataHoraParaISOComFuso(dt, f)), dt) << f;
        EXPECT_EQ(TextoParaData(DataHoraParaISOUTC("", false, dt)), dt);
        EXPECT_EQ(TextoISOParaDataHora(DataHoraParaISOUTC("", true, dt)), dt);
        EXPECT_EQ(TextoCompactoParaDataHora(DataHoraParaTextoCompacto(dt)), dt);
        EXPECT_EQ(TextoParaDataHora(FormatarDataHora(dt)), dt);
        // FormatarData writes only the date, so it reads back as DateOf(dt).
        EXPECT_EQ(TextoParaData(FormatarData(dt), "DD/MM/YYYY"), DateOf(dt));
        // Offset texts give the instant: local + minutes = UTC.
        const std::string comFuso = DataHoraParaISOComFuso(dt, "-03:00");
        // For -03:00 the minutes are 180, and 180 / 1440 of a day is three hours, the same shift
        // DataHoraParaUTC applies.
        EXPECT_NEAR((dt + *MinutosParaUTC(comFuso) / 1440.0).Value(), DataHoraParaUTC("-03:00", dt).Value(), 1e-9);
    }
}
