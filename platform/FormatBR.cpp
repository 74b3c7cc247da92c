#include "platform/FormatBR.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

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
        for (int i = static_cast<int>(ip.size()) - 3; i > 0; i -= 3) ip.insert(i, ".");
    }
    return sign + ip + (fp.empty() ? "" : "," + fp);
}

// True when the dots of an integer part group its digits by thousands
// ("1.234.567"): 1 to 3 digits first, then groups of exactly 3.
bool MilharesValidos(std::string_view inteiro) {
    size_t inicio = inteiro.find_first_not_of("+-");
    if (inicio == std::string_view::npos) return false;
    inteiro.remove_prefix(inicio);
    size_t grupo = 0, grupos = 0;
    for (size_t i = 0; i <= inteiro.size(); ++i) {
        if (i == inteiro.size() || inteiro[i] == '.') {
            if (grupo == 0 || grupo > 3 || (grupos > 0 && grupo != 3)) return false;
            ++grupos;
            grupo = 0;
        } else {
            ++grupo;
        }
    }
    return true;
}

// A lone "." with no ",": thousands when it groups them ("1.000"), else the
// decimal point ("12.50", "0.125").
bool PontoDecimal(const std::string& t) {
    const size_t ponto = t.find('.');
    const std::string_view inteiro = std::string_view(t).substr(0, ponto);
    return !MilharesValidos(t) || inteiro.find_first_not_of("+-0") == std::string_view::npos;
}

// "1.234,5" -> "1234.5"; "12.50" -> "12.50"; empty when it is not a number.
std::string ToPlain(std::string_view text) {
    std::string t;
    for (char c : text)
        if (c != ' ') t += c;
    const size_t virgula = t.find(',');
    const size_t pontos = static_cast<size_t>(std::count(t.begin(), t.end(), '.'));
    if (virgula == std::string::npos && pontos == 1 && PontoDecimal(t))
        return t.find_first_not_of("+-0123456789.") == std::string::npos ? t : std::string();
    if (pontos > 0) {
        if (!MilharesValidos(std::string_view(t).substr(0, virgula))) return {};
        t.erase(std::remove(t.begin(), t.end(), '.'), t.end());
    }
    std::replace(t.begin(), t.end(), ',', '.');
    if (t.find_first_not_of("+-0123456789.") != std::string::npos) return {};
    return t;
}

} // namespace

std::string Numero(double value, int places, bool thousands) {
    return FromPlain(decimal::Format(value, places), thousands);
}

std::string Numero(Currency value, int places, bool thousands) {
    return FromPlain(value.ToString(places), thousands);
}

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

double ParaNumero(std::string_view text) {
    std::string plain = ToPlain(text);
    double v = 0;
    const char* b = plain.data();
    const char* e = b + plain.size();
    if (b != e && *b == '+') ++b;
    auto r = std::from_chars(b, e, v, std::chars_format::fixed);
    if (plain.empty() || r.ec != std::errc() || r.ptr != e)
        throw EConvertError("'" + std::string(text) + "' não é um número válido");
    return v;
}

Currency ParaMoeda(std::string_view text) {
    try {
        return Currency::FromString(ToPlain(text));
    } catch (const EConvertError&) {
        throw EConvertError("'" + std::string(text) + "' não é um valor válido");
    }
}

TDateTime ParaData(std::string_view text) {
    int d = 0, m = 0, y = 0;
    char tail = 0;
    std::string t(text);
    if (std::sscanf(t.c_str(), "%d/%d/%d%c", &d, &m, &y, &tail) != 3 || !IsValidDate(y, m, d))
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
    std::string texto = Numero(value, obrigatorias + opcionais, corpo.find(',') != std::string_view::npos);
    // Optional places: trailing zeros beyond the mandatory ones go away.
    for (int i = 0; i < opcionais && !texto.empty() && texto.back() == '0'; ++i) texto.pop_back();
    if (!texto.empty() && texto.back() == ',') texto.pop_back();
    return prefixo + texto;
}

} // namespace FormatBR
