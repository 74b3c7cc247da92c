/*
 * Formats one field value for the fiscal writers. FormatarCampo sends types with decimal places to
 * FormatarDecimal and formats every other type in a switch, filling the text and the empty and
 * invalid flags; AlertaCampo then judges that result against the limits, and LinhaAlerta turns an
 * alert into a line from a pattern. TFiscRegrasCampo chooses between the tree writer's rules and
 * the text generator's.
 */
#include "fiscal/xml/FiscFormatoCampo.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscStrUtil.h"
#include "platform/Decimal.h"
#include "platform/Utf8.h"

namespace {

// Day zero of TDateTime, whatever the time part, counts as no date.
bool DataZero(TDateTime dt) { return std::floor(dt.Value()) == 0; }

// A whole number read back from the value's text; "0" when it is none.
template <class Int>
std::string TextoInteiro(const TFiscValor& valor) {
    std::string t = fiscstr::Trim(valor.ComoTexto());
    Int v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || p != t.data() + t.size()) return "0";
    return std::to_string(v);
}

bool FracaoZero(const std::string& t) {
    size_t p = t.find('.');
    return p == std::string::npos || t.find_first_not_of('0', p + 1) == std::string::npos;
}

bool DecimalZero(const std::string& t) {
    return std::none_of(t.begin(), t.end(), [](char c) { return c >= '1' && c <= '9'; });
}

void FormatarDecimal(TFiscCampoFormatado& c, int casas, const TFiscValor& valor, int ocorrencias,
                     const TFiscRegrasCampo& regras) {
    // The decimal separator takes one place, so Min and Max each grow by one unless decimals are
    // suppressed.
    if (!regras.SuprimirDecimais) {
        ++c.Min;
        ++c.Max;
    }
    auto texto = valor.ComoDecimal();
    if (!texto) {
        // A value that is no decimal reads "0.00", whatever the places, and counts as empty only
        // when no occurrence is required.
        c.Texto = "0.00";
        c.Vazio = ocorrencias == 0;
    } else {
        // With suppression, a zero fraction drops the places: "12.000" is rounded to 0 places.
        int n = regras.SuprimirDecimais && FracaoZero(*texto) ? 0 : casas;
        c.Texto = decimal::RoundText(*texto, n);
        if (regras.DecimalChar != '.') std::replace(c.Texto.begin(), c.Texto.end(), '.', regras.DecimalChar);
        // Empty only when no digit from 1 to 9 appears, as in "0.000", and no occurrence is
        // required.
        c.Vazio = ocorrencias == 0 && DecimalZero(*texto);
    }
    c.Texto = fiscstr::PoeZeros(c.Texto, static_cast<size_t>(std::max(c.Min, 0)));
}

} // namespace

TFiscCampoFormatado FormatarCampo(TFiscTipoCampo tipo, const TFiscValor& valor, int min, int max, int ocorrencias,
                                  const TFiscRegrasCampo& regras) {
    TFiscCampoFormatado c;
    c.Min = min;
    c.Max = max;
    int casas = CasasDecimais(tipo);
    // tcDe1 becomes a decimal only for the generator, and tcDe7 only for the tree writer; with no
    // places, they reach the switch's default and get no text.
    if (tipo == tcDe1 && !regras.Gerador) casas = 0;
    if (tipo == tcDe7 && regras.Gerador) casas = 0;
    if (casas > 0) {
        FormatarDecimal(c, casas, valor, ocorrencias, regras);
        return c;
    }
    // The date is read once for all types, though only the date and time cases use it.
    TDateTime dt = valor.ComoDataHora();
    switch (tipo) {
    case tcStr:
        c.Texto = fiscstr::Trim(valor.ComoTexto());
        c.Vazio = c.Texto.empty();
        break;
    case tcInt:
    case tcInt64:
        c.Texto = tipo == tcInt ? TextoInteiro<std::int32_t>(valor) : TextoInteiro<std::int64_t>(valor);
        // Zero counts as empty only when no occurrence is required; padding comes after this test.
        c.Vazio = c.Texto == "0" && ocorrencias == 0;
        c.Texto = fiscstr::PoeZeros(c.Texto, static_cast<size_t>(std::max(min, 0)));
        break;
    case tcDat:
    case tcDatCFe:
        // The first ten ISO characters, the date part; the CFe form keeps only its digits.
        c.Texto = DataHoraParaISO(dt).substr(0, 10);
        if (tipo == tcDatCFe) c.Texto = fiscstr::ApenasNumeros(c.Texto);
        c.Vazio = DataZero(dt);
        break;
    case tcDatHor:
        c.Texto = DataHoraParaISO(dt);
        c.Vazio = DataZero(dt);
        break;
    case tcDatHorCFe:
        // Written only by the generator; for the tree writer, the text stays empty and Vazio
        // false.
        if (regras.Gerador) {
            c.Texto = fiscstr::ApenasNumeros(DataHoraParaISO(dt));
            c.Vazio = DataZero(dt);
        }
        break;
    case tcEsp:
        c.Texto = fiscstr::Trim(valor.ComoTexto());
        c.ConteudoInvalido = !fiscstr::SoNumeros(c.Texto);
        c.Vazio = c.Texto.empty();
        break;
    case tcHor:
    case tcHorCFe: {
        TDateParts p = DecodeDateTime(dt);
        c.Texto = DataHoraParaISO(dt).substr(11, 8);
        if (tipo == tcHorCFe) c.Texto = fiscstr::ApenasNumeros(c.Texto);
        // Exactly midnight counts as no time.
        c.Vazio = p.hour == 0 && p.minute == 0 && p.second == 0;
        break;
    }
    case tcDatVcto:
        c.Texto = FormatarData("DD/MM/YYYY", dt);
        c.Vazio = DataZero(dt);
        break;
    case tcBool:
        if (!regras.Gerador) c.Texto = valor.AsBoolean() ? "true" : "false";
        break;
    case tcBoolStr:
        if (regras.Gerador) c.Texto = valor.AsBoolean() ? "true" : "false";
        break;
    // Unlike tcStr, the text is not trimmed.
    case tcStrOrig:
        c.Texto = valor.ComoTexto();
        c.Vazio = c.Texto.empty();
        break;
    case tcNumStr:
        c.Texto = fiscstr::PoeZeros(fiscstr::Trim(valor.ComoTexto()), static_cast<size_t>(std::max(min, 0)));
        c.Vazio = c.Texto.empty();
        break;
    default:  // not written by the writers: the element has no text
        break;
    }
    return c;
}

std::string AlertaCampo(const TFiscCampoFormatado& campo, int ocorrencias, const TFiscValor& valor,
                        const TFiscRegrasCampo& regras) {
    size_t len = utf8::Length(campo.Texto);
    // For the tree writer, a one-character text is never "too short"; for the generator it can be,
    // and an empty text never is.
    size_t menorCurto = regras.Gerador ? 1 : 2;
    std::string alerta;
    bool tamanho = false;
    // Empty text is reported only for a field required once with Min above zero; otherwise a short
    // text, e.g. "ab" against Min 3 for the tree writer, gives ERR_MSG_MENOR.
    if (ocorrencias == 1 && campo.Vazio && campo.Min > 0) {
        alerta = ERR_MSG_VAZIO;
    } else if (static_cast<long>(len) < campo.Min && len >= menorCurto) {
        alerta = ERR_MSG_MENOR;
        tamanho = true;
    }
    // Too long replaces whichever alert came before.
    if (static_cast<long>(len) > campo.Max) {
        alerta = ERR_MSG_MAIOR;
        tamanho = true;
    }
    // Size alerts quote the value's raw text, not the formatted text: "ab" gives ERR_MSG_MENOR
    // followed by " [ab]".
    if (tamanho && !campo.Vazio) alerta += " [" + valor.ComoTexto() + "]";
    return alerta;
}

std::string LinhaAlerta(const std::string& formato, const std::string& tagNivel, const std::string& ID,
                        const std::string& TAG, const std::string& Descricao, const std::string& Alerta) {
    std::string r = fiscstr::ReplaceAll(formato, "%TAGNIVEL%", tagNivel);
    r = fiscstr::ReplaceAll(r, "%TAG%", TAG);
    r = fiscstr::ReplaceAll(r, "%ID%", ID);
    r = fiscstr::ReplaceAll(r, "%MSG%", Alerta);
    return fiscstr::ReplaceAll(r, "%DESCRICAO%", fiscstr::Trim(Descricao));
}
