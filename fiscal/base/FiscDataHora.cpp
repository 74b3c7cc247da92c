/*
 * Converts between Brazilian state abbreviations and IBGE codes, chooses each state's UTC offset,
 * and writes and reads date-time texts. The offset comes from the shared time-zone settings, a
 * fixed per-state rule or the machine, and the state rule applies daylight-saving seasons derived
 * from Easter and fixed Sunday rules. Writing goes through FiscFormatoDataHora::Formatar. The
 * parsers first normalise a free text (month names, separators, two-digit years, offsets removed)
 * and then pass it to FiscFormatoDataHora::Ler with a configuration built from the requested
 * format. Offsets are handled as minutes to add to local time to reach UTC, which InstanteComFuso
 * and ConverterFusoHorario turn into fractions of a day.
 */
#include "fiscal/base/FiscDataHora.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fiscal/base/FiscFormatoDataHora.h"
#include "fiscal/base/FiscStrUtil.h"
#include "platform/Exception.h"

namespace {

using fiscstr::Trim;


struct TUFCodigo {
    const char* Sigla;
    int Codigo;
};

const std::array<TUFCodigo, 27> TabelaUF = {{
    {"AC", 12}, {"AL", 27}, {"AP", 16}, {"AM", 13}, {"BA", 29}, {"CE", 23}, {"DF", 53},
    {"ES", 32}, {"GO", 52}, {"MA", 21}, {"MT", 51}, {"MS", 50}, {"MG", 31}, {"PA", 15},
    {"PB", 25}, {"PR", 41}, {"PE", 26}, {"PI", 22}, {"RJ", 33}, {"RN", 24}, {"RS", 43},
    {"RO", 11}, {"RR", 14}, {"SC", 42}, {"SP", 35}, {"SE", 28}, {"TO", 17},
}};

// Dot-delimited so that ContemSigla matches whole abbreviations. Only these states ever get a
// daylight-saving offset, whatever group FusoHorarioPorUF places them in.
const std::string_view UFsComHorarioVerao = ".MT.MS.GO.MG.ES.RJ.SP.PR.SC.RS.DF.";

// Wraps the abbreviation in dots before searching, so "S" or "SPX" never match inside ".SP."; an
// empty abbreviation is never contained.
bool ContemSigla(std::string_view lista, std::string_view sigla) {
    return !sigla.empty() && lista.find("." + std::string(sigla) + ".") != std::string_view::npos;
}

// Treats an empty abbreviation and the codes "90" and "91" as "DF", as CodigoUFParaUF does for the
// numeric codes.
std::string_view SiglaEfetiva(std::string_view sigla) {
    return sigla.empty() || sigla == "90" || sigla == "91" ? std::string_view("DF") : sigla;
}

// Integer of a text of digits; `padrao` when it is not one.
int Inteiro(std::string_view s, int padrao) {
    return fiscstr::SoNumeros(s) ? std::atoi(std::string(s).c_str()) : padrao;
}

// Integer of a text of digits; EConvertError when it is not one.
int InteiroOuErro(std::string_view s) {
    if (!fiscstr::SoNumeros(s)) throw EConvertError("'" + std::string(s) + "' não é um número inteiro válido");
    return std::atoi(std::string(s).c_str());
}

// -180 gives "-03:00", 330 gives "+05:30", zero gives "+00:00".
std::string FusoDeMinutos(int minutos) {
    char buf[16];
    const int a = std::abs(minutos);
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", minutos < 0 ? '-' : '+', a / 60, a % 60);
    return buf;
}

// The first Sunday among days 1 to 7 of the month.
TDateTime PrimeiroDomingo(int ano, int mes) {
    // The weekday arrays of the formatter start at Sunday and are indexed by DayOfWeek minus 1, so
    // 1 stands for Sunday here as well; at most six steps are taken.
    TDateTime d = EncodeDate(ano, mes, 1);
    while (DayOfWeek(d) != 1) d = d + 1;
    return d;
}

// A six-character offset ±hh:mm with hours 0..14 and minutes 0..60.
} // namespace

std::string CodigoUFParaUF(int codigo) {
    if (codigo == 90 || codigo == 91) return "DF";
    for (const auto& uf : TabelaUF)
        if (uf.Codigo == codigo) return uf.Sigla;
    return {};
}

// The comparison is exact, and "90"/"91" are not mapped back to a code, only the other direction
// knows them.
int UFParaCodigoUF(std::string_view sigla) {
    for (const auto& uf : TabelaUF)
        if (sigla == uf.Sigla) return uf.Codigo;
    return 0;
}

// ---- offsets and daylight saving

std::string ObterFusoHorario(std::string_view sigla, TDateTime dataHora) {
    const TTimeZoneConf& conf = ObterTimeZoneConf();
    // tzSistema, and any mode value this switch does not list, falls through to the machine's
    // offset.
    switch (conf.ModoDeteccao()) {
    case TTimeZoneModoDeteccao::tzPorUF: return FusoHorarioPorUF(sigla, dataHora);
    case TTimeZoneModoDeteccao::tzManual: return conf.TimeZoneStr();
    case TTimeZoneModoDeteccao::tzSistema: break;
    }
    return FusoHorarioSistema();
}

std::string FusoHorarioPorUF(std::string_view sigla, TDateTime dataHora) {
    const std::string_view uf = SiglaEfetiva(sigla);
    const bool verao = HorarioDeVeraoUF(uf, dataHora);
    // verao is only true for states in UFsComHorarioVerao, so in this western group only MT and MS
    // move to -03:00, while AM, RR and RO stay at -04:00. Likewise only GO, MG, ES, RJ, SP, PR,
    // SC, RS and DF can reach -02:00. Example: "SP" on 2018-12-10 gives "-02:00", on 2019-12-10
    // "-03:00".
    if (ContemSigla(".AM.RR.RO.MT.MS.", uf)) return verao ? "-03:00" : "-04:00";
    if (uf == "AC") return "-05:00";
    if (ContemSigla(".AP.PA.MA.PI.TO.GO.CE.RN.PB.PE.AL.SE.BA.MG.ES.RJ.SP.PR.SC.RS.DF.", uf))
        return verao ? "-02:00" : "-03:00";
    return "-03:00";
}

std::string FusoHorarioSistema() { return FusoDeMinutos(LocalUtcOffsetMinutes(Now())); }

// Example for 2019: a = (19*5+24)%30 = 29, b = (2*3+4*3+6*29+5)%7 = 1, a+b = 30 is not below 10,
// so April 30-9 = 21.
TDateTime DataPascoa(int ano) {
    const int a = (19 * (ano % 19) + 24) % 30;
    const int b = (2 * (ano % 4) + 4 * (ano % 7) + 6 * a + 5) % 7;
    return a + b < 10 ? EncodeDate(ano, 3, 22 + a + b) : EncodeDate(ano, 4, a + b - 9);
}

TDateTime InicioHorarioVerao(int ano) {
    // From 2019 no season starts, giving the zero date-time. The 2018 season began on the first
    // Sunday of November; earlier ones began on the third Sunday of October (first Sunday plus 14
    // days), e.g. 2017-10-15.
    if (ano > 2018) return TDateTime();
    if (ano == 2018) return PrimeiroDomingo(ano, 11);
    return PrimeiroDomingo(ano, 10) + 14;
}

TDateTime FimHorarioVerao(int ano) {
    // A season ends on the third Sunday of February, moved a week when that is Carnival Sunday
    // (Easter minus 49 days). In 2012 Easter is April 8 and Carnival Sunday is February 19, equal
    // to the third Sunday, so the end is February 26.
    if (ano >= 2020) return TDateTime();
    const TDateTime terceiroDomingo = PrimeiroDomingo(ano, 2) + 14;
    const TDateTime domingoCarnaval = DataPascoa(ano) - 47 - 2;
    return terceiroDomingo == domingoCarnaval ? terceiroDomingo + 7 : terceiroDomingo;
}

bool HorarioDeVeraoUF(std::string_view sigla, TDateTime dataHora) {
    const TDateParts p = DecodeDateTime(dataHora);
    // A date in October to December belongs to the season ending next year, so ano is the year of
    // the season's end. Example: 2018-12-10 gives ano 2019, start 2018-11-04 and end 2019-02-17,
    // so it is inside. Both limits are midnight, so the end day counts only at exactly 00:00:00.
    // From ano 2020 the end is zero, so no positive date-time is inside.
    const int ano = p.month >= 10 ? p.year + 1 : p.year;
    return dataHora >= InicioHorarioVerao(ano - 1) && dataHora <= FimHorarioVerao(ano) &&
           ContemSigla(UFsComHorarioVerao, sigla);
}

// ---- texts

std::string DataHoraParaISO(TDateTime dataHora) {
    return FiscFormatoDataHora::Formatar("yyyy-mm-dd\"T\"hh:nn:ss", dataHora);
}

std::string DataHoraParaISOComFuso(TDateTime dataHora, std::string_view fuso) {
    return DataHoraParaISO(dataHora) + std::string(fuso);
}

std::string DataHoraComFusoUF(int codigoUF, TDateTime dataHora) {
    return DataHoraComFusoSiglaUF(CodigoUFParaUF(codigoUF), dataHora);
}

std::string DataHoraComFusoSiglaUF(std::string_view sigla, TDateTime dataHora) {
    return DataHoraParaISOComFuso(dataHora, ObterFusoHorario(sigla, dataHora));
}

TDateTime AjustarDataFusoUF(int, TDateTime dataHora) { return dataHora; }

TDateTime AjustarDataFusoSiglaUF(std::string_view, TDateTime dataHora) { return dataHora; }

std::string DataHoraParaISOUTC(std::string_view fuso, bool comMilissegundos, TDateTime dataHora) {
    // The date-time is written as given, not converted; only the suffix depends on the offset.
    std::string r = FiscFormatoDataHora::Formatar(
        comMilissegundos ? "yyyy-mm-dd\"T\"hh:nn:ss.zzz" : "yyyy-mm-dd\"T\"hh:nn:ss", dataHora);
    return r + (fuso.empty() ? std::string("Z") : std::string(fuso));
}

std::string DataHoraParaTextoCompacto(TDateTime dataHora) {
    return FiscFormatoDataHora::Formatar("yyyymmddhhnnss", dataHora);
}

std::string FormatarData(std::string_view formato, TDateTime data) {
    // DateOf drops the time, so time letters in the format print zeros.
    return FormatarDataHora(formato, DateOf(data));
}

std::string FormatarDataHora(std::string_view formato, TDateTime dataHora) {
    return FiscFormatoDataHora::Formatar(formato, dataHora);
}

// ---- designators and conversions

bool EhFusoHorario(std::string_view t) {
    // Checks only the shape: "+99:99" passes here while MinutosParaUTC refuses it. The ':' at
    // index 3 keeps the end of a plain date such as "-12-15" from being taken for an offset.
    if (t == "Z" || t == "z") return true;
    return t.size() == 6 && (t[0] == '+' || t[0] == '-') && t[3] == ':' &&
           fiscstr::SoNumeros(t.substr(1, 2)) && fiscstr::SoNumeros(t.substr(4, 2));
}

bool TemFusoHorario(std::string_view t) {
    if (t.empty()) return false;
    return EhFusoHorario(t.substr(t.size() - 1)) || (t.size() >= 6 && EhFusoHorario(t.substr(t.size() - 6)));
}

std::string RemoverFusoHorario(std::string_view texto) {
    std::string t = Trim(texto);
    // The six-character offset is tried before a single trailing designator, and the text is
    // trimmed again so a blank before the offset does not remain: " 2026-12-15T12:00:05-03:00"
    // gives "2026-12-15T12:00:05".
    if (t.size() >= 6 && EhFusoHorario(std::string_view(t).substr(t.size() - 6))) t.resize(t.size() - 6);
    else if (!t.empty() && EhFusoHorario(std::string_view(t).substr(t.size() - 1))) t.pop_back();
    return Trim(t);
}

std::optional<int> MinutosParaUTC(std::string_view texto) {
    // Only an upper-case trailing Z counts here.
    if (texto.ends_with('Z')) return 0;
    if (texto.size() < 6) return std::nullopt;
    const std::string_view f = texto.substr(texto.size() - 6);
    if ((f[0] != '+' && f[0] != '-') || f[3] != ':' || !fiscstr::SoNumeros(f.substr(1, 2)) ||
        !fiscstr::SoNumeros(f.substr(4, 2)))
        return std::nullopt;
    const int horas = Inteiro(f.substr(1, 2), 0), minutos = Inteiro(f.substr(4, 2), 0);
    if (minutos > 59 || horas * 60 + minutos > 14 * 60) return std::nullopt;
    // The sign is inverted because the offset says how far local time is from UTC: "-03:00" gives
    // +180 (12:00 local is 15:00 UTC), "+05:30" gives -330, and "+14:01" (841 minutes) is refused.
    return f[0] == '+' ? -(horas * 60 + minutos) : horas * 60 + minutos;
}

std::optional<TDateTime> InstanteComFuso(std::string_view texto) {
    // The offset is read from the full text, then the local part is parsed without it.
    // "2026-12-15T12:00:05-03:00" gives 15:00:05 UTC the same day. A local part that reads as the
    // zero date-time, or whose parsing throws a std::exception, gives none.
    const std::optional<int> minutos = MinutosParaUTC(texto);
    if (!minutos) return std::nullopt;
    try {
        const TDateTime local = TextoISOParaDataHora(RemoverFusoHorario(texto));
        if (local == TDateTime()) return std::nullopt;
        return TDateTime(local.Value() + *minutos / 1440.0);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

TDateTime ConverterFusoHorario(std::string_view fuso, bool paraLocal, TDateTime dataHora) {
    if (dataHora == TDateTime()) dataHora = Now();
    const std::string offset = fuso.empty() ? FusoHorarioSistema() : std::string(fuso);
    // Exactly six characters are required, so "Z" gives the zero date-time. With paraLocal the
    // minutes are subtracted: UTC 15:00 with "-03:00" (180 minutes, 0.125 day) gives 12:00 local;
    // without it 12:00 local gives 15:00 UTC.
    const std::optional<int> minutos = offset.size() == 6 ? MinutosParaUTC(offset) : std::nullopt;
    if (!minutos) return TDateTime();
    const double dias = *minutos / 1440.0;
    return paraLocal ? dataHora - dias : dataHora + dias;
}

TDateTime DataHoraParaUTC(std::string_view fuso, TDateTime dataHora) {
    return ConverterFusoHorario(fuso, false, dataHora);
}

TDateTime DataHoraAtualUF(const TTimeZoneConf& conf, std::string_view siglaUF) {
    if (conf.ModoDeteccao() == TTimeZoneModoDeteccao::tzSistema) return Now();
    // Must precede ObterFusoHorario, which reads only the shared settings; in the other order the
    // previous configuration would decide the offset.
    ObterTimeZoneConf().Assign(conf);
    const TDateTime agora = Now();
    const std::string fuso = ObterFusoHorario(siglaUF, agora);
    // The machine's local now goes to UTC by the machine offset (empty offset) and then to the
    // state's local time. The state's daylight-saving test is made on the machine's local time.
    return ConverterFusoHorario(fuso, true, DataHoraParaUTC("", agora));
}

// ---- parsers

std::string AjustarSeparadoresDataHora(std::string_view texto, char separadorData, char separadorHora) {
    std::string t = RemoverFusoHorario(texto);
    // The offset is removed first so its '-' or ':' is not rewritten. With '/' and ':',
    // "2026-12-15 12:00" gives "2026/12/15 12:00".
    for (char& c : t) {
        if ((c == '.' || c == '-' || c == '/') && c != separadorData) c = separadorData;
        else if (c == ':' && separadorHora != ':') c = separadorHora;
    }
    return t;
}

TDateTime TextoParaDataHora(std::string_view texto, std::string_view formato) {
    if (texto.empty() || texto == "0") return TDateTime();
    FiscFormatoDataHora::TConfiguracao cfg = FiscFormatoDataHora::ConfiguracaoPadrao();
    if (!formato.empty()) {
        // Only the part before the first blank becomes the short date format that sets Ler's
        // day/month/year order. The separator is the first of '/', '-', '.' present anywhere in
        // the format, in that priority: "YYYY-MM-DD hh:nn" gives "YYYY-MM-DD" and '-'. Without a
        // format the default configuration stays.
        const std::string_view parteData = formato.substr(0, formato.find(' '));
        cfg.FormatoDataCurta = std::string(parteData);
        if (formato.find('/') != std::string_view::npos) cfg.SeparadorData = '/';
        else if (formato.find('-') != std::string_view::npos) cfg.SeparadorData = '-';
        else if (formato.find('.') != std::string_view::npos) cfg.SeparadorData = '.';
    }
    return FiscFormatoDataHora::Ler(AjustarSeparadoresDataHora(texto, cfg.SeparadorData, cfg.SeparadorHora), cfg);
}

TDateTime TextoParaDataHoraDef(std::string_view texto, std::string_view formato, TDateTime padrao) {
    // An empty text gives padrao while "0" still gives the zero date-time. Only exceptions of the
    // platform Exception type fall back to padrao.
    if (texto.empty()) return padrao;
    try {
        return TextoParaDataHora(texto, formato);
    } catch (const Exception&) {
        return padrao;
    }
}

std::string NomesMesesParaNumeros(std::string_view texto) {
    std::string t(texto);
    // Names match in upper case only, so callers upper-case first. The second group holds only the
    // English abbreviations that differ. "15-DEZ-2020" gives "15-12-2020".
    if (std::none_of(t.begin(), t.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
        return t;
    static const std::array<std::pair<const char*, const char*>, 19> meses = {{
        {"JAN", "01"}, {"FEV", "02"}, {"MAR", "03"}, {"ABR", "04"}, {"MAI", "05"}, {"JUN", "06"},
        {"JUL", "07"}, {"AGO", "08"}, {"SET", "09"}, {"OUT", "10"}, {"NOV", "11"}, {"DEZ", "12"},
        {"FEB", "02"}, {"APR", "04"}, {"MAY", "05"}, {"AUG", "08"}, {"SEP", "09"}, {"OCT", "10"},
        {"DEC", "12"},
    }};
    for (const auto& [nome, numero] : meses) t = fiscstr::ReplaceAll(t, nome, numero);
    return t;
}

std::string NormalizarData(std::string_view data) {
    std::string d(data);
    // Texts without '/' come back unchanged. A seven-character text gets a third part: "2026/12"
    // gets "/01" appended and "12/2026" gets "01/" in front.
    if (d.find('/') == std::string::npos) return d;
    if (d.size() == 7) d = d[4] == '/' ? d + "/01" : "01/" + d;
    std::vector<std::string> partes;
    for (size_t ini = 0;;) {
        const size_t p = d.find('/', ini);
        partes.push_back(d.substr(ini, p - ini));
        if (p == std::string::npos) break;
        ini = p + 1;
    }
    auto dois = [](const std::string& s) { return s.size() == 1 ? "0" + s : s; };
    // A '/' at index 4 marks year first; a missing month or day becomes "01", and one digit gets a
    // leading zero.
    if (d.size() >= 5 && d[4] == '/') {
        const std::string mes = partes.size() > 1 ? dois(partes[1]) : "01";
        const std::string dia = partes.size() > 2 ? dois(partes[2]) : "01";
        return partes[0] + "/" + mes + "/" + dia;
    }
    // Day first: dd/mm/yyyy; two parts are month and year.
    const bool tres = partes.size() >= 3;
    const std::string dia = tres ? dois(partes[0]) : "01";
    const std::string mes = dois(partes[tres ? 1 : 0]);
    std::string ano = partes[tres ? 2 : 1];
    // A one- or two-digit year is placed in 2000-2099: "1/2/24" gives "01/02/2024".
    if (fiscstr::SoNumeros(ano) && ano.size() <= 2) ano = std::to_string(2000 + std::atoi(ano.c_str()));
    return dia + "/" + mes + "/" + ano;
}

std::string NormalizarDataHora(std::string_view texto) {
    // Month names are replaced before every 'Z' is removed; the other order would break "DEZ".
    std::string t = NomesMesesParaNumeros(fiscstr::Upper(Trim(texto)));
    t.erase(std::remove(t.begin(), t.end(), 'Z'), t.end());
    size_t corte = t.find('T');
    if (corte == std::string::npos) corte = t.find(' ');
    // The date part is at most 10 characters before the 'T' or first blank, or the first 10 of the
    // text when there is neither.
    std::string data = t.substr(0, std::min<size_t>(corte, 10));
    std::replace(data.begin(), data.end(), '-', '/');
    data = NormalizarData(data);
    std::string hora = corte == std::string::npos ? std::string() : t.substr(corte + 1);
    // The offset starts at the first '-', else '+', else blank of the time part; it is kept while
    // the fraction of seconds is cut at '.'. "2026-12-15T12:00:05.123-03:00" gives "2026/12/15
    // 12:00:05-03:00".
    size_t inicioFuso = hora.find('-');
    if (inicioFuso == std::string::npos) inicioFuso = hora.find('+');
    if (inicioFuso == std::string::npos) inicioFuso = hora.find(' ');
    const std::string fuso = inicioFuso == std::string::npos ? std::string() : hora.substr(inicioFuso);
    hora = hora.substr(0, inicioFuso);
    hora = hora.substr(0, hora.find('.'));
    return Trim(data + " " + hora + fuso);
}

TDateTime TextoParaData(std::string_view texto, std::string_view formato) {
    std::string t = NormalizarDataHora(texto);
    if (t.empty()) return TDateTime();
    // Compact forms: "202612" gives "2026/12/01" and "20261215" gives "2026/12/15"; a
    // seven-character text gets day or month "01" depending on whether index 2 is '/'.
    if (t.size() == 6) t = t.substr(0, 4) + "/" + t.substr(4, 2) + "/01";
    else if (t.size() == 7) t = t[2] == '/' ? "01/" + t : t + "/01";
    else if (t.size() == 8) t = t.substr(0, 4) + "/" + t.substr(4, 2) + "/" + t.substr(6, 2);
    // A year written as "0000" gives the zero date-time.
    if (t.find("0000/") != std::string::npos || t.find("/0000") != std::string::npos) return TDateTime();
    return TextoParaDataHora(t, formato.empty() ? std::string_view("YYYY/MM/DD") : formato);
}

TDateTime TextoISOParaDataHora(std::string_view texto) {
    // Fixed one-based positions of YYYY-MM-DDThh:nn:ss.zzz. Year, month and day must be digits or
    // EConvertError is raised; hour, minute, second and milliseconds become 0 when not digits.
    // Non-digits are dropped from the three millisecond characters, so ".123" gives 123.
    const int ano = InteiroOuErro(fiscstr::Copia(texto, 1, 4));
    const int mes = InteiroOuErro(fiscstr::Copia(texto, 6, 2));
    const int dia = InteiroOuErro(fiscstr::Copia(texto, 9, 2));
    std::string ms(fiscstr::Copia(texto, 21, 3));
    ms.erase(std::remove_if(ms.begin(), ms.end(), [](char c) { return !std::isdigit(static_cast<unsigned char>(c)); }), ms.end());
    return EncodeDateTime(ano, mes, dia, Inteiro(fiscstr::Copia(texto, 12, 2), 0), Inteiro(fiscstr::Copia(texto, 15, 2), 0),
                          Inteiro(fiscstr::Copia(texto, 18, 2), 0), Inteiro(ms, 0));
}

TDateTime TextoCompactoParaDataHora(std::string_view texto) {
    const std::string t = Trim(texto);
    try {
        // Fixed positions of yyyymmddhhnnss, with parts that are not digits read as 0; an
        // Exception from EncodeDateTime gives the zero date-time.
        return EncodeDateTime(Inteiro(fiscstr::Copia(t, 1, 4), 0), Inteiro(fiscstr::Copia(t, 5, 2), 0), Inteiro(fiscstr::Copia(t, 7, 2), 0),
                              Inteiro(fiscstr::Copia(t, 9, 2), 0), Inteiro(fiscstr::Copia(t, 11, 2), 0), Inteiro(fiscstr::Copia(t, 13, 2), 0));
    } catch (const Exception&) {
        return TDateTime();
    }
}
