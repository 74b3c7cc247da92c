#pragma once
// Rows held in memory: named columns and rows of values.
#include <string>
#include <vector>

#include "platform/report/ReportDataSource.h"

class TReportMemSource : public TReportDataSource {
public:
    explicit TReportMemSource(std::vector<std::string> colunas);

    // Raises EListError when the row does not have one value per column.
    void Adiciona(std::vector<TReportValue> linha);
    void Limpa() { linhas_.clear(); atual_ = 0; }
    size_t Linhas() const { return linhas_.size(); }

    void First() override { atual_ = 0; }
    void Next() override { if (atual_ < linhas_.size()) ++atual_; }
    bool Eof() const override { return atual_ >= linhas_.size(); }
    TReportValue Valor(const std::string& campo) const override;

private:
    std::vector<std::string> colunas_;
    std::vector<std::vector<TReportValue>> linhas_;
    size_t atual_ = 0;
};
