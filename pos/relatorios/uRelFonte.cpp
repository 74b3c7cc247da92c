/*
 * Turns a field's database value into a report value chosen by its type, so each kind prints in
 * its own format. A null value, or a dataset that is not bound or not open, gives an empty value.
 */
#include "pos/relatorios/uRelFonte.h"

#include <algorithm>

TReportValue TRelFonte::Valor(const std::string& campo) const {
    if (!Ativa()) return TReportValue();
    return Converte(dados_->FieldByName(campo).Value());
}

TReportValue TRelFonte::Converte(const TDbValue& v) {
    if (v.IsNull()) return TReportValue();
    switch (v.Type()) {
    case TFieldType::SmallInt:
    case TFieldType::Integer:
    case TFieldType::Int64:
    case TFieldType::Boolean: return TReportValue(v.AsInt64());
    // The scale is capped at 4 places, so a NUMERIC(15,6) field prints with 4.
    case TFieldType::Numeric: return TReportValue(v.AsCurrency(), std::min(v.Scale(), 4));
    case TFieldType::Double: return TReportValue(v.AsDouble(), 2);
    case TFieldType::Date: return TReportValue::Data(v.AsDateTime());
    case TFieldType::Time: return TReportValue::Hora(v.AsDateTime());
    case TFieldType::Timestamp: return TReportValue::DataHora(v.AsDateTime());
    default: return TReportValue(v.AsString());
    }
}
