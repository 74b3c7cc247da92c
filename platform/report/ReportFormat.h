#pragma once
// How a field's value becomes text on the page, always in the pt-BR format
// (decimal ",", thousands "."): as the value comes, a number with fixed
// places, money with "R$ ", a zero-padded whole number, a date or a time.
// An empty value prints as an empty text whatever the format.
#include <string>

#include "platform/report/ReportValue.h"

class TReportFormat {
public:
    enum class TTipo { Automatico, Numero, Inteiro, Data, Hora };

    TReportFormat() = default;  // texts as they are, numbers with their places and thousands
    static TReportFormat Numero(int casas, bool milhar = true);  // "#,##0.00"
    static TReportFormat Moeda();                                // "R$ ###,###,##0.00"
    static TReportFormat Inteiro(int digitos = 0);               // "000000"
    static TReportFormat Data();                                 // dd/MM/yyyy
    static TReportFormat Hora();                                 // hh:mm:ss

    TReportFormat& Prefixo(std::string p) { prefixo_ = std::move(p); return *this; }
    TReportFormat& Sufixo(std::string s) { sufixo_ = std::move(s); return *this; }
    TTipo Tipo() const { return tipo_; }

    std::string Formatar(const TReportValue& v) const;
    // The value with the places it prints with (a number of a fixed format).
    TReportValue ComoImpresso(const TReportValue& v) const;

private:
    std::string Corpo(const TReportValue& v) const;

    TTipo tipo_ = TTipo::Automatico;
    int casas_ = 2;
    bool milhar_ = true;
    std::string prefixo_, sufixo_;
};
