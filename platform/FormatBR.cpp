/*
 * Brazilian number, money and date texts. Output goes through a plain decimal text from
 * decimal::Format or Currency::ToString, which FromPlain turns into dots for thousands and a comma
 * for the fraction. Input goes the other way: ToPlain checks the strict pt-BR shape and rebuilds
 * the plain text, then ConfereCasas refuses more fractional places than asked. Only then is the
 * number converted, and each failure raises EConvertError with the user's text.
 */
#include "platform/FormatBR.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

#include "platform/Decimal.h"
#include "platform/Exception.h"

namespace FormatBR {
namespace {

// "-1234.50" -> "-1.234,50"
std::string FromPlain(const std::string& plain, bool thousands) {
    std::string sign, ip = plain, fp;
    if (!ip.empty() && ip[0] == '-') {
        sign = "-";
        ip.erase(0, 1);
    }
    if (auto dot = ip.find('.'); dot != std::string::npos) {
        fp = ip.substr(dot + 1);
        ip.erase(dot);
    }
    if (thousands) {
        // Dots go in from the right every three digits: "1234567" gets one at 4 and then one at 1,
        // giving "1.234.567".
        for (int i = static_cast<int>(ip.size()) - 3; i > 0; i -= 3) ip.insert(i, ".");
    }
    return sign + ip + (fp.empty() ? "" : "," + fp);
}

// The digits of a pt-BR number as plain text ("-1.234,5" -> "-1234.5"), or
// nothing when the text is not one: one leading sign, digits with optional
// thousands dots (1 to 3 digits not starting with 0, then groups of exactly
// 3), one decimal comma followed by digits; nothing else, and no separator at
// either end. "0.500" is half a unit typed the foreign way, not 500: refused.
std::optional<std::string> ToPlain(std::string_view t) {
    std::string plain;
    size_t i = 0;
    // Copies the run of digits into plain and returns its length, so each group's size is checked
    // where it is read.
    auto digitos = [&] {
        size_t inicio = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') plain += t[i++];
        return i - inicio;
    };
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        if (t[i] == '-') plain += '-';
        ++i;
    }
    const size_t primeiro = digitos();
    if (primeiro == 0) return std::nullopt;
    if (i < t.size() && t[i] == '.') {
        // "12.345" passes as "12345". "1234.567" and "0.500" are refused here, and "1.23" or
        // "1.2345" by the group check below.
        if (primeiro > 3 || t[i - primeiro] == '0') return std::nullopt;
        while (i < t.size() && t[i] == '.') {
            ++i;
            if (digitos() != 3) return std::nullopt;
        }
    }
    if (i < t.size() && t[i] == ',') {
        ++i;
        plain += '.';
        // A comma needs digits after it, so "5," is refused; ",5" was already refused by the empty
        // first group.
        if (digitos() == 0) return std::nullopt;
    }
    if (i != t.size()) return std::nullopt;
    return plain;
}

// The places after the decimal point of a plain number.
int CasasDe(const std::string& plain) {
    const size_t ponto = plain.find('.');
    return ponto == std::string::npos ? 0 : static_cast<int>(plain.size() - ponto - 1);
}

void ConfereCasas(std::string_view text, const std::string& plain, int casas) {
    // Written trailing zeros count as places, so "1,50" is refused where only one place is
    // allowed.
    if (CasasDe(plain) <= casas) return;
    const std::string entre = "'" + std::string(text) + "'";
    throw EConvertError(casas == 0 ? entre + " não é um número inteiro"
                                   : entre + " tem mais de " + std::to_string(casas) + " casas decimais");
}

} // namespace

std::string Numero(double value, int places, bool thousands) {
    return FromPlain(decimal::Format(value, places), thousands);
}

std::string Numero(Currency value, int places, bool thousands) {
    return FromPlain(value.ToString(places), thousands);
}

std::string Inteiro(std::int64_t value, bool thousands) { return FromPlain(std::to_string(value), thousands); }

std::string Moeda(Currency value) { return "R$ " + Numero(value, 2, true); }

std::string Data(TDateTime dt) {
    TDateParts p = DecodeDateTime(dt);
    char b[16];
    std::snprintf(b, sizeof b, "%02d/%02d/%04d", p.day, p.month, p.year);
    return b;
}

std::string Hora(TDateTime dt) {
    TDateParts p = DecodeDateTime(dt);
    char b[16];
    std::snprintf(b, sizeof b, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    return b;
}

std::string DataHora(TDateTime dt) { return Data(dt) + " " + Hora(dt); }

double ParaNumero(std::string_view text, int casas) {
    // A text that is no number skips the places check and reaches the overload below for its
    // general error.
    if (const auto plain = ToPlain(text)) ConfereCasas(text, *plain, casas);
    return ParaNumero(text);
}

double ParaNumero(std::string_view text) {
    const auto plain = ToPlain(text);
    double v = 0;
    if (plain) {
        const char* b = plain->data();
        const char* e = b + plain->size();
        // The fixed format refuses an exponent, and a value beyond double's range fails with
        // result_out_of_range; both reach the error below.
        auto r = std::from_chars(b, e, v, std::chars_format::fixed);
        if (r.ec == std::errc() && r.ptr == e) return v;
    }
    throw EConvertError("'" + std::string(text) + "' não é um número válido");
}

std::int64_t ParaInteiro(std::string_view text) {
    const auto plain = ToPlain(text);
    if (!plain) throw EConvertError("'" + std::string(text) + "' não é um número válido");
    // Any decimal comma is refused here ("5,0" is not an integer), and from_chars then refuses
    // what passes int64.
    ConfereCasas(text, *plain, 0);
    std::int64_t v = 0;
    const char* fim = plain->data() + plain->size();
    const auto r = std::from_chars(plain->data(), fim, v);
    if (r.ec == std::errc() && r.ptr == fim) return v;
    throw EConvertError("'" + std::string(text) + "' está fora da faixa dos números inteiros");
}

Currency ParaMoeda(std::string_view text, int casas) {
    const auto plain = ToPlain(text);
    if (!plain) throw EConvertError("'" + std::string(text) + "' não é um valor válido");
    // Currency holds only four places, so more than four are never allowed. A value past
    // Currency's range fails in FromString and is reported with the user's text.
    ConfereCasas(text, *plain, std::min(casas, 4));
    try {
        return Currency::FromString(*plain);
    } catch (const EConvertError&) {
    }
    throw EConvertError("'" + std::string(text) + "' não é um valor válido");
}

TDateTime ParaData(std::string_view text) {
    int d = 0, m = 0, y = 0, inicioAno = 0, fimAno = 0;
    char tail = 0;
    std::string t(text);
    // %n records where the year's digits start and end without counting as a conversion. A result
    // of 3 therefore means day, month and year were read with nothing after them; any trailing
    // character makes it 4.
    if (std::sscanf(t.c_str(), "%d/%d/%n%d%n%c", &d, &m, &inicioAno, &y, &fimAno, &tail) != 3)
        throw EConvertError("'" + t + "' não é uma data válida");
    const int digitosDoAno = fimAno - inicioAno;
    // Only a two-digit year is moved into 2000..2099; three or five digits are refused below.
    if (digitosDoAno == 2) y += 2000;  // "16/12/26": this century
    if ((digitosDoAno != 2 && digitosDoAno != 4) || !IsValidDate(y, m, d))
        throw EConvertError("'" + t + "' não é uma data válida");
    return EncodeDate(y, m, d);
}

std::string Mascara(double value, std::string_view mascara) {
    const size_t inicio = mascara.find_first_of("#0,.");
    const std::string prefixo(mascara.substr(0, inicio));
    const std::string_view corpo = inicio == std::string_view::npos ? std::string_view() : mascara.substr(inicio);
    const size_t ponto = corpo.find('.');
    int obrigatorias = 0, opcionais = 0;
    if (ponto != std::string_view::npos)
        for (char c : corpo.substr(ponto + 1)) {
            if (c == '0') ++obrigatorias;
            else if (c == '#') ++opcionais;
        }
    // "R$ #,##0.00##" gives prefix "R$ ", two mandatory and two optional places, and thousands
    // dots from the comma. 1234.5 is written "1.234,5000" and trimmed to "1.234,50".
    std::string texto = Numero(value, obrigatorias + opcionais, corpo.find(',') != std::string_view::npos);
    // Optional places: trailing zeros beyond the mandatory ones go away.
    for (int i = 0; i < opcionais && !texto.empty() && texto.back() == '0'; ++i) texto.pop_back();
    // When every place was optional and zero, the comma is left alone at the end: "#.##" on 12
    // gives "12,00", then "12,", then "12".
    if (!texto.empty() && texto.back() == ',') texto.pop_back();
    return prefixo + texto;
}

} // namespace FormatBR
