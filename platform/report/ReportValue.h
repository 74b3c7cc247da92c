#pragma once
// One value printed by a report: a text, a whole number, a decimal number
// (with the number of places it carries), money, a date, a time or a
// date-time, or nothing. Data sources hand these to the fields of a report.
#include <cstdint>
#include <string>

#include "platform/Currency.h"
#include "platform/DateTime.h"

enum class TReportValueKind { Nulo, Texto, Inteiro, Numero, Data, Hora, DataHora };

class TReportValue {
public:
    TReportValue() = default;  // nothing
    TReportValue(std::string texto) : kind_(TReportValueKind::Texto), texto_(std::move(texto)) {}
    TReportValue(const char* texto) : TReportValue(std::string(texto)) {}
    TReportValue(int v) : TReportValue(static_cast<std::int64_t>(v)) {}
    TReportValue(std::int64_t v) : kind_(TReportValueKind::Inteiro), inteiro_(v) {}
    // Money keeps two places unless told otherwise.
    TReportValue(Currency v, int casas = 2) : kind_(TReportValueKind::Numero), casas_(casas), moeda_(v) {}
    TReportValue(double v, int casas = 2) : TReportValue(Currency::FromDouble(v), casas) {}

    static TReportValue Data(TDateTime v) { return TReportValue(TReportValueKind::Data, v); }
    static TReportValue Hora(TDateTime v) { return TReportValue(TReportValueKind::Hora, v); }
    static TReportValue DataHora(TDateTime v) { return TReportValue(TReportValueKind::DataHora, v); }

    TReportValueKind Kind() const { return kind_; }
    bool IsNull() const { return kind_ == TReportValueKind::Nulo; }
    bool IsNumber() const { return kind_ == TReportValueKind::Inteiro || kind_ == TReportValueKind::Numero; }
    int Casas() const { return casas_; }

    // Numbers as they are; a text or nothing reads as 0 (a text that is not
    // a plain number too).
    Currency AsCurrency() const;
    double AsDouble() const { return AsCurrency().ToDouble(); }
    std::int64_t AsInt64() const;
    TDateTime AsDateTime() const { return data_; }
    // The plain value: texts as they are, numbers with "." and their places,
    // dates dd/MM/yyyy, times hh:mm:ss; nothing is "".
    std::string AsString() const;

    // Equal kind and value (group breaks compare with this).
    bool operator==(const TReportValue& o) const;

private:
    TReportValue(TReportValueKind kind, TDateTime v) : kind_(kind), data_(v) {}

    TReportValueKind kind_ = TReportValueKind::Nulo;
    int casas_ = 0;
    std::string texto_;
    std::int64_t inteiro_ = 0;
    Currency moeda_;
    TDateTime data_;
};
