/*
 * Writes date-times through masks of the letters y, m, d, h, n, s and z, with quoted literals and
 * Portuguese month and weekday names. It also reads date and time texts back by a configuration
 * that gives the date separator, time separator and short date format. Formatar decodes the
 * date-time once and writes each run of one mask letter as a token. Ler reads up to three numbers
 * split by the date separator, orders them by the short format, then reads an optional
 * h:n[:s[.zzz]] time. Ler raises EConvertError for any text it cannot read to the end.
 */
#include "fiscal/base/FiscFormatoDataHora.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "platform/Exception.h"

namespace FiscFormatoDataHora {

namespace {

const std::array<const char*, 12> MesesCurtos = {"jan", "fev", "mar", "abr", "mai", "jun",
                                                "jul", "ago", "set", "out", "nov", "dez"};
const std::array<const char*, 12> MesesLongos = {"janeiro", "fevereiro", "março", "abril",
                                                "maio", "junho", "julho", "agosto",
                                                "setembro", "outubro", "novembro", "dezembro"};
const std::array<const char*, 7> DiasCurtos = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
const std::array<const char*, 7> DiasLongos = {"domingo", "segunda-feira", "terça-feira",
                                              "quarta-feira", "quinta-feira", "sexta-feira",
                                              "sábado"};

// A wider value is written whole: year 12345 with width 4 stays "12345".
std::string Numero(int valor, int largura) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", largura, valor);
    return buf;
}

char Minuscula(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Writes one run of the same mask letter.
std::string Token(char letra, size_t n, char ultimaLetra, const TDateParts& p, TDateTime dt) {
    // One letter writes without padding ("d" gives "5"); two or more pad to two digits.
    const int largura2 = n >= 2 ? 2 : 1;
    switch (letra) {
    // "y" and "yy" give the last two digits; three or more give four digits.
    case 'y': return n >= 3 ? Numero(p.year, 4) : Numero(p.year % 100, 2);
    case 'm':
        // After an hour run an 'm' run means minutes, so "hh:mm" writes minutes; ultimaLetra
        // carries across literals and separators.
        if (ultimaLetra == 'h') return Numero(p.minute, largura2);
        if (n >= 4) return MesesLongos[p.month - 1];
        if (n == 3) return MesesCurtos[p.month - 1];
        return Numero(p.month, largura2);
    case 'd':
        // The weekday arrays start at Sunday and are indexed by DayOfWeek minus 1.
        if (n >= 4) return DiasLongos[DayOfWeek(dt) - 1];
        if (n == 3) return DiasCurtos[DayOfWeek(dt) - 1];
        return Numero(p.day, largura2);
    case 'h': return Numero(p.hour, largura2);
    case 'n': return Numero(p.minute, largura2);
    case 's': return Numero(p.second, largura2);
    // One 'z' writes milliseconds unpadded, two or more pad to three digits.
    case 'z': return Numero(p.msec, n >= 2 ? 3 : 1);
    default: return std::string(n, letra);
    }
}

bool EhLetraDeMascara(char c) {
    return c == 'y' || c == 'm' || c == 'd' || c == 'h' || c == 'n' || c == 's' || c == 'z';
}

// Reads an unsigned decimal at pos; false when there is no digit.
bool LerNumero(std::string_view s, size_t& pos, int& valor, int& digitos) {
    valor = 0;
    digitos = 0;
    // At most nine digits are read, so the value stays within int; a tenth digit is left in the
    // text.
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])) && digitos < 9) {
        valor = valor * 10 + (s[pos++] - '0');
        ++digitos;
    }
    return digitos > 0;
}

void PularBrancos(std::string_view s, size_t& pos) {
    while (pos < s.size() && s[pos] == ' ') ++pos;
}

int AnoComSeculo(int ano, int digitos) {
    if (digitos > 2) return ano;
    // Two-digit years fall within the 50 years before the current one or after it.
    const int atual = DecodeDateTime(Now()).year;
    const int base = atual - 50;
    // With current year 2026 the base is 1976: 24 becomes 1924, below the base, so 2024; 80
    // becomes 1980 and stays.
    ano += base / 100 * 100;
    if (ano < base) ano += 100;
    return ano;
}

// The order of day, month and year in a short date format: "DMY", "MDY" or "YMD".
std::string Ordem(const std::string& formato) {
    // Keeps the first occurrence of each letter: "YYYY/MM/DD" gives "YMD"; a format lacking one of
    // the three gives "DMY".
    std::string ordem;
    for (char c : formato) {
        char l = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if ((l == 'D' || l == 'M' || l == 'Y') && ordem.find(l) == std::string::npos) ordem += l;
    }
    return ordem.size() == 3 ? ordem : "DMY";
}

[[noreturn]] void Invalido(std::string_view texto) {
    throw EConvertError("'" + std::string(texto) + "' não é uma data e hora válida");
}

} // namespace

const TConfiguracao& ConfiguracaoPadrao() {
    static const TConfiguracao cfg;
    return cfg;
}

std::string Formatar(std::string_view mascara, TDateTime dt, const TConfiguracao& cfg) {
    const TDateParts p = DecodeDateTime(dt);
    std::string out;
    char ultimaLetra = 0;
    for (size_t i = 0; i < mascara.size();) {
        const char c = mascara[i];
        // Text between matching quotes is copied as is; an unclosed quote copies the rest of the
        // mask.
        if (c == '"' || c == '\'') {
            size_t fim = mascara.find(c, i + 1);
            if (fim == std::string_view::npos) fim = mascara.size();
            out.append(mascara.substr(i + 1, fim - i - 1));
            i = fim + 1;
            continue;
        }
        const char l = Minuscula(c);
        if (EhLetraDeMascara(l)) {
            size_t n = 1;
            while (i + n < mascara.size() && Minuscula(mascara[i + n]) == l) ++n;
            out += Token(l, n, ultimaLetra, p, dt);
            ultimaLetra = l;
            i += n;
            continue;
        }
        if (c == '/') out += cfg.SeparadorData;
        else if (c == ':') out += cfg.SeparadorHora;
        else out += c;
        ++i;
    }
    return out;
}

TDateTime Ler(std::string_view texto, const TConfiguracao& cfg) {
    std::string_view s = texto;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    size_t pos = 0;
    int num[3] = {0, 0, 0}, dig[3] = {0, 0, 0};
    int qtd = 0;
    if (!LerNumero(s, pos, num[0], dig[0])) Invalido(texto);
    qtd = 1;
    TDateTime data;
    // A date separator right after the first number means a date comes first; otherwise that
    // number is the hour and the date stays zero.
    bool temData = pos < s.size() && s[pos] == cfg.SeparadorData;
    if (temData) {
        while (qtd < 3 && pos < s.size() && s[pos] == cfg.SeparadorData) {
            ++pos;
            if (!LerNumero(s, pos, num[qtd], dig[qtd])) Invalido(texto);
            ++qtd;
        }
        const std::string ordem = Ordem(cfg.FormatoDataCurta);
        int d, m, a;
        // Two parts take the current year. Only "DMY" reads the day first; "YMD" and "MDY" read
        // month then day.
        if (qtd == 2) {
            a = DecodeDateTime(Now()).year;
            if (ordem == "DMY") { d = num[0]; m = num[1]; }
            else { m = num[0]; d = num[1]; }
        } else {
            d = m = a = 0;
            for (int i = 0; i < 3; ++i) {
                if (ordem[i] == 'D') d = num[i];
                else if (ordem[i] == 'M') m = num[i];
                else a = AnoComSeculo(num[i], dig[i]);
            }
        }
        // The date is checked before any time is read, so "31/02/2026" fails even with a valid
        // time.
        if (!IsValidDate(a, m, d)) Invalido(texto);
        data = EncodeDate(a, m, d);
        PularBrancos(s, pos);
        // ISO texts join date and time with "T".
        if (pos < s.size() && (s[pos] == 'T' || s[pos] == 't')) ++pos;
        if (pos == s.size()) return data;
        if (!LerNumero(s, pos, num[0], dig[0])) Invalido(texto);
    }
    // Time: h:n[:s[.zzz]]
    int h = num[0], mi = 0, se = 0, ms = 0, d = 0;
    // A time needs at least hours and minutes; seconds and milliseconds are optional.
    if (pos >= s.size() || s[pos] != cfg.SeparadorHora) Invalido(texto);
    ++pos;
    if (!LerNumero(s, pos, mi, d)) Invalido(texto);
    if (pos < s.size() && s[pos] == cfg.SeparadorHora) {
        ++pos;
        if (!LerNumero(s, pos, se, d)) Invalido(texto);
        if (pos < s.size() && s[pos] == '.') {
            ++pos;
            if (!LerNumero(s, pos, ms, d) || d > 3) Invalido(texto);
            // The fraction is scaled by its digit count: ".5" gives 500 and ".05" gives 50; more
            // than three digits are refused.
            for (; d < 3; ++d) ms *= 10;
        }
    }
    PularBrancos(s, pos);
    // Only trailing blanks may follow. The ranges are checked here because LerNumero accepts any
    // value.
    if (pos != s.size() || h > 23 || mi > 59 || se > 59) Invalido(texto);
    return data + EncodeTime(h, mi, se, ms).Value();
}

} // namespace FiscFormatoDataHora
