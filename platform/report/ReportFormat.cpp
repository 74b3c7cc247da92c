/*
 * Builds formats through named constructors and turns values into pt-BR text. Formatar returns an
 * empty text for a null value. For any other value it wraps Corpo's text in the prefix and suffix,
 * and Corpo picks the conversion by tipo_.
 */
#include "platform/report/ReportFormat.h"

#include "platform/FormatBR.h"

TReportFormat TReportFormat::Numero(int casas, bool milhar) {
    TReportFormat f;
    f.tipo_ = TTipo::Numero;
    f.casas_ = casas;
    f.milhar_ = milhar;
    return f;
}

// Money is Numero(2) with the "R$ " prefix: 1234.5 prints "R$ 1.234,50".
TReportFormat TReportFormat::Moeda() { return Numero(2).Prefixo("R$ "); }

TReportFormat TReportFormat::Inteiro(int digitos) {
    TReportFormat f;
    f.tipo_ = TTipo::Inteiro;
    // For Inteiro, casas_ holds the minimum digit count.
    f.casas_ = digitos;
    return f;
}

TReportFormat TReportFormat::Data() {
    TReportFormat f;
    f.tipo_ = TTipo::Data;
    return f;
}

TReportFormat TReportFormat::Hora() {
    TReportFormat f;
    f.tipo_ = TTipo::Hora;
    return f;
}

std::string TReportFormat::Formatar(const TReportValue& v) const {
    if (v.IsNull()) return "";
    return prefixo_ + Corpo(v) + sufixo_;
}

TReportValue TReportFormat::ComoImpresso(const TReportValue& v) const {
    // Only a Numero format rounds; for other formats and for values that are not numbers, the
    // value comes back unchanged.
    if (tipo_ != TTipo::Numero || v.Kind() != TReportValueKind::Numero) return v;
    return TReportValue(v.AsCurrency(), casas_);
}

std::string TReportFormat::Corpo(const TReportValue& v) const {
    switch (tipo_) {
    case TTipo::Numero: return FormatBR::Numero(v.AsCurrency(), casas_, milhar_);
    case TTipo::Inteiro: {
        std::int64_t n = v.AsInt64();
        // Pads the magnitude and then adds the sign: -42 with 5 digits prints "-00042".
        std::string digitos = std::to_string(n < 0 ? -n : n);
        if (static_cast<int>(digitos.size()) < casas_) digitos.insert(0, casas_ - digitos.size(), '0');
        return (n < 0 ? "-" : "") + digitos;
    }
    case TTipo::Data: return FormatBR::Data(v.AsDateTime());
    case TTipo::Hora: return FormatBR::Hora(v.AsDateTime());
    case TTipo::Automatico:
        // An automatic number uses the places the value carries, with thousands separators.
        if (v.Kind() == TReportValueKind::Numero) return FormatBR::Numero(v.AsCurrency(), v.Casas(), true);
        return v.AsString();
    }
    return v.AsString();
}
