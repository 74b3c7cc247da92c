#pragma once
// Fiscal date-times: the state table (abbreviation <-> IBGE code), each state's
// UTC offset with the Brazilian daylight-saving seasons (ended in 2019), and the
// texts and parsers of date-times with offsets shared by the XML writer, the
// reader, the web services and the receipts.
#include <optional>
#include <string>
#include <string_view>

#include "fiscal/base/FiscTimeZoneConf.h"
#include "platform/DateTime.h"

// State codes. 90 and 91 also give "DF"; unknown gives "" / 0 (case-sensitive).
std::string CodigoUFParaUF(int codigo);
int UFParaCodigoUF(std::string_view sigla);

// Offsets ("-03:00").
// By the shared TTimeZoneConf: machine, state rule or the fixed text.
std::string ObterFusoHorario(std::string_view sigla, TDateTime dataHora);
// The state rule; "", "90" and "91" count as "DF", unknown texts as "-03:00".
std::string FusoHorarioPorUF(std::string_view sigla, TDateTime dataHora);
// The machine's offset now, from the system time zone ("+00:00" for UTC).
std::string FusoHorarioSistema();
bool HorarioDeVeraoUF(std::string_view sigla, TDateTime dataHora);
// Season limits (midnight of the day), zero when there is none.
TDateTime InicioHorarioVerao(int ano);
TDateTime FimHorarioVerao(int ano);
TDateTime DataPascoa(int ano);  // 1900..2099

// Texts.
std::string DataHoraParaISO(TDateTime dataHora);  // YYYY-MM-DDThh:nn:ss
std::string DataHoraParaISOComFuso(TDateTime dataHora, std::string_view fuso);
std::string DataHoraComFusoUF(int codigoUF, TDateTime dataHora);
std::string DataHoraComFusoSiglaUF(std::string_view sigla, TDateTime dataHora);
// No adjustment is made: the date-time comes back as given.
TDateTime AjustarDataFusoUF(int codigoUF, TDateTime dataHora);
TDateTime AjustarDataFusoSiglaUF(std::string_view sigla, TDateTime dataHora);
// yyyy-mm-ddThh:nn:ss[.zzz] followed by "Z", or by the offset when one is given.
std::string DataHoraParaISOUTC(std::string_view fuso, bool comMilissegundos, TDateTime dataHora);
std::string DataHoraParaTextoCompacto(TDateTime dataHora);  // yyyymmddhhnnss
std::string FormatarData(std::string_view formato, TDateTime data);
std::string FormatarDataHora(std::string_view formato, TDateTime dataHora);
inline std::string FormatarData(TDateTime data) { return FormatarData("DD/MM/YYYY", data); }
inline std::string FormatarDataHora(TDateTime dataHora) {
    return FormatarDataHora("DD/MM/YYYY hh:nn:ss", dataHora);
}

// Time-zone designators: "Z" or ±hh:mm.
bool EhFusoHorario(std::string_view texto);
bool TemFusoHorario(std::string_view texto);
std::string RemoverFusoHorario(std::string_view texto);
// Minutes to add to the local time of a date-time (or of an offset alone) to
// reach UTC, by the designator it ends with: "Z", or ±hh:mm of a real offset
// (minutes up to 59, within ±14:00). None when it ends with no such designator.
std::optional<int> MinutosParaUTC(std::string_view texto);
// The instant, in UTC, of an ISO date-time with its offset
// ("2026-12-15T12:00:05-03:00", "...Z"); none when its offset does not read
// (MinutosParaUTC) or the date-time does not read.
std::optional<TDateTime> InstanteComFuso(std::string_view texto);
// A zero date-time means now, an empty offset the machine's; anything but a
// ±hh:mm offset that MinutosParaUTC reads gives 0.
TDateTime ConverterFusoHorario(std::string_view fuso, bool paraLocal, TDateTime dataHora);
TDateTime DataHoraParaUTC(std::string_view fuso, TDateTime dataHora);
// Now in the state, by the given time-zone settings (which become the shared
// ones unless they are tzSistema).
TDateTime DataHoraAtualUF(const TTimeZoneConf& conf, std::string_view siglaUF);

// Parsers.
// 0 for "" or "0"; the format's date part fixes the order and separator.
// Raises EConvertError.
TDateTime TextoParaDataHora(std::string_view texto, std::string_view formato = {});
TDateTime TextoParaDataHoraDef(std::string_view texto, std::string_view formato, TDateTime padrao);
TDateTime TextoParaData(std::string_view texto, std::string_view formato = "YYYY/MM/DD");
TDateTime TextoISOParaDataHora(std::string_view texto);  // YYYY-MM-DDThh:nn:ss.zzz
TDateTime TextoCompactoParaDataHora(std::string_view texto);  // 0 on error
// Steps of the parsers.
std::string NormalizarDataHora(std::string_view texto);
std::string NormalizarData(std::string_view data);
std::string NomesMesesParaNumeros(std::string_view texto);
std::string AjustarSeparadoresDataHora(std::string_view texto, char separadorData, char separadorHora);
