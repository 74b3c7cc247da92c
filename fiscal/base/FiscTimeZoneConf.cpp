/*
 * Keeps the shared choice of where the UTC offset comes from and, in manual mode only, the offset
 * text. The mode setter clears the text or seeds it from FusoHorarioSistema, and the text setter
 * validates it. So tzManual must be set before TimeZoneStr, or the value is dropped.
 * ObterTimeZoneConf hands out one function-local static instance.
 */
#include "fiscal/base/FiscTimeZoneConf.h"

#include <cctype>

#include "fiscal/base/FiscDataHora.h"
#include "platform/Exception.h"

namespace {

// Two digits as a number, -1 when either is not a digit.
int DoisDigitos(char a, char b) {
    if (!std::isdigit(static_cast<unsigned char>(a)) || !std::isdigit(static_cast<unsigned char>(b)))
        return -1;
    return (a - '0') * 10 + (b - '0');
}

void ValidarTimeZoneStr(const std::string& v) {
    if (v.size() != 6) throw Exception("Tamanho de TimeZone deve ser 6. Ex: -03:00");
    if (v[0] != '+' && v[0] != '-')
        throw Exception("Primeiro caractere deve ser \"+,-\". Ex: -03:00");
    if (v[3] != ':') throw Exception("Quarto caractere deve ser \":\". Ex: -03:00");
    const int horas = DoisDigitos(v[1], v[2]);
    // The sign is applied before the range check. "-03:00" gives -3 and passes; "+15:00" gives 15
    // and fails. A non-digit hour gives -1, which horas < 0 catches.
    const int comSinal = v[0] == '-' ? -horas : horas;
    if (horas < 0 || comSinal < -11 || comSinal > 14)
        throw Exception("Hora deve estar entre -11 a +14. Ex: -03:00");
    const int minutos = DoisDigitos(v[4], v[5]);
    if (minutos < 0 || minutos > 59) throw Exception("Minuto deve estar entre 0 a 59. Ex: -03:00");
}

bool EmBranco(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

} // namespace

void TTimeZoneConf::ModoDeteccao(TTimeZoneModoDeteccao modo) {
    if (modo == FModoDeteccao) return;
    FModoDeteccao = modo;
    if (modo != TTimeZoneModoDeteccao::tzManual) FTimeZoneStr.clear();
    else if (FTimeZoneStr.empty()) FTimeZoneStr = FusoHorarioSistema();
}

void TTimeZoneConf::TimeZoneStr(const std::string& valor) {
    if (valor == FTimeZoneStr) return;
    // Outside tzManual any value, even an invalid one, is discarded without raising.
    if (FModoDeteccao != TTimeZoneModoDeteccao::tzManual) {
        FTimeZoneStr.clear();
        return;
    }
    if (EmBranco(valor)) {
        FTimeZoneStr = FusoHorarioSistema();
        return;
    }
    ValidarTimeZoneStr(valor);
    FTimeZoneStr = valor;
}

void TTimeZoneConf::Assign(const TTimeZoneConf& origem) {
    FModoDeteccao = origem.FModoDeteccao;
    FTimeZoneStr = origem.FTimeZoneStr;
}

TTimeZoneConf& ObterTimeZoneConf() {
    static TTimeZoneConf conf;
    return conf;
}
