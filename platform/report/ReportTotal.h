#pragma once
// A running sum and count of a value over the rows of a section, cleared
// when its group starts (or never, for a section-wide total).
#include <functional>

#include "platform/Currency.h"
#include "platform/report/ReportValue.h"

class TReportTotal {
public:
    TReportTotal(std::function<TReportValue()> valor, int grupo) : valor_(std::move(valor)), grupo_(grupo) {}

    int Grupo() const { return grupo_; }  // -1: the whole section
    void Limpa() { soma_ = Currency(); contagem_ = 0; }
    void Acumula() {
        if (valor_) soma_ += valor_().AsCurrency();
        ++contagem_;
    }

    Currency Soma() const { return soma_; }
    long long Contagem() const { return contagem_; }
    // For fields: the sum, or the count.
    std::function<TReportValue()> CampoSoma() const { return [this] { return TReportValue(soma_); }; }
    std::function<TReportValue()> CampoContagem() const {
        return [this] { return TReportValue(static_cast<std::int64_t>(contagem_)); };
    }

private:
    std::function<TReportValue()> valor_;
    int grupo_;
    Currency soma_;
    long long contagem_ = 0;
};
