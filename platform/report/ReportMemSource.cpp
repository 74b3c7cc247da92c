/*
 * Keeps rows in memory, each checked on insertion to hold one value per column. Valor finds a
 * column by name and reads it from the current row, which First and Next move.
 */
#include "platform/report/ReportMemSource.h"

#include <algorithm>

#include "platform/Exception.h"
#include <cctype>

TReportMemSource::TReportMemSource(std::vector<std::string> colunas) : colunas_(std::move(colunas)) {}

void TReportMemSource::Adiciona(std::vector<TReportValue> linha) {
    if (linha.size() != colunas_.size())
        throw EListError("Linha com " + std::to_string(linha.size()) + " valores para " +
                         std::to_string(colunas_.size()) + " colunas");
    linhas_.push_back(std::move(linha));
}

TReportValue TReportMemSource::Valor(const std::string& campo) const {
    // Names match when lengths are equal and every byte matches after toupper, so "total" finds
    // "TOTAL".
    auto igual = [&](const std::string& c) {
        return std::equal(c.begin(), c.end(), campo.begin(), campo.end(),
                          [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) ==
                                                      std::toupper(static_cast<unsigned char>(b)); });
    };
    auto it = std::find_if(colunas_.begin(), colunas_.end(), igual);
    // An unknown name raises even past the last row. A known name past the end gives an empty
    // TReportValue.
    if (it == colunas_.end()) throw Exception("Campo '" + campo + "' não encontrado");
    if (Eof()) return TReportValue();
    return linhas_[atual_][static_cast<size_t>(it - colunas_.begin())];
}
