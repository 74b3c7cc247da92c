#pragma once
// Date-time texts driven by format masks ("DD/MM/YYYY hh:nn:ss"), with the
// program's fixed pt-BR settings: the mask letters are case-insensitive, "/" and
// ":" stand for the date and time separators, quoted text is copied as it is.
#include <string>
#include <string_view>

#include "platform/DateTime.h"

namespace FiscFormatoDataHora {

// The date order (from the short date format) and the separators.
struct TConfiguracao {
    std::string FormatoDataCurta = "dd/mm/yyyy";
    char SeparadorData = '/';
    char SeparadorHora = ':';
};

// The program's settings (pt-BR).
const TConfiguracao& ConfiguracaoPadrao();

// Writes dt by the mask. Tokens: d dd ddd dddd, m mm mmm mmmm (minutes when
// the previous letter token was an hour), y yy yyyy, h hh, n nn, s ss, z zzz;
// other characters are copied.
std::string Formatar(std::string_view mascara, TDateTime dt,
                     const TConfiguracao& cfg = ConfiguracaoPadrao());

// Reads "date[ time]", "dateTtime" or "time": the date's numbers in the order of
// cfg.FormatoDataCurta separated by cfg.SeparadorData (two numbers take the
// current year), the time as h[:n[:s[.zzz]]]. Raises EConvertError.
TDateTime Ler(std::string_view texto, const TConfiguracao& cfg = ConfiguracaoPadrao());

} // namespace FiscFormatoDataHora
