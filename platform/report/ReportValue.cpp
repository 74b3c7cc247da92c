/*
 * Converts a report value to money, a whole number or plain text, and compares two values. A kind
 * with no numeric meaning reads as zero money.
 */
#include "platform/report/ReportValue.h"

#include "platform/Exception.h"
#include "platform/FormatBR.h"

Currency TReportValue::AsCurrency() const {
    switch (kind_) {
    // A whole number becomes the money's raw form, so 3 is raw 3 × Currency::Scale.
    case TReportValueKind::Inteiro: return Currency::FromRaw(inteiro_ * Currency::Scale);
    case TReportValueKind::Numero: return moeda_;
    case TReportValueKind::Texto:
        try {
            return Currency::FromString(texto_);
        } catch (const EConvertError&) {
            return Currency();
        }
    default: return Currency();
    }
}

std::int64_t TReportValue::AsInt64() const {
    if (kind_ == TReportValueKind::Inteiro) return inteiro_;
    // Decimals are rounded to whole units before the scale is divided out, so they are not simply
    // truncated.
    return AsCurrency().Round(0).Raw() / Currency::Scale;
}

std::string TReportValue::AsString() const {
    switch (kind_) {
    case TReportValueKind::Nulo: return "";
    case TReportValueKind::Texto: return texto_;
    case TReportValueKind::Inteiro: return std::to_string(inteiro_);
    // More than four places print as four.
    case TReportValueKind::Numero: return moeda_.ToString(casas_ > 4 ? 4 : casas_);
    case TReportValueKind::Data: return FormatBR::Data(data_);
    case TReportValueKind::Hora: return FormatBR::Hora(data_);
    case TReportValueKind::DataHora: return FormatBR::DataHora(data_);
    }
    return "";
}

bool TReportValue::operator==(const TReportValue& o) const {
    if (kind_ != o.kind_) return false;
    switch (kind_) {
    case TReportValueKind::Nulo: return true;
    case TReportValueKind::Texto: return texto_ == o.texto_;
    case TReportValueKind::Inteiro: return inteiro_ == o.inteiro_;
    case TReportValueKind::Numero: return moeda_ == o.moeda_;
    // Date, time and date-time compare by their stored TDateTime; the kinds must match first, so a
    // date never equals a date-time of the same instant.
    default: return data_ == o.data_;
    }
}
