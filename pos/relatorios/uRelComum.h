#pragma once
// Small pieces shared by the report layouts of the sales floor: fonts,
// alignments, sums over a dataset and the long pt-BR date of the lists.
#include <QFont>

#include <functional>
#include <string>

#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/db/DbRecordSet.h"
#include "platform/report/ReportValue.h"

namespace RelComum {

constexpr int Esquerda = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int Direita = Qt::AlignRight | Qt::AlignVCenter;
constexpr int Centro = Qt::AlignCenter;

QFont Fonte(double pontos = 9, bool negrito = false);
// The field of the current row as money (empty: 0).
Currency Valor(TDbRecordSet& dados, const std::string& campo);
// The sum of a field over every row (the dataset ends on its last row).
Currency Soma(TDbRecordSet& dados, const std::string& campo);
// A computed text as a report field.
std::function<TReportValue()> Texto(std::function<std::string()> texto);
// "terça-feira, 10 de março de 2024"
std::string DataExtenso(TDateTime data);
// Closes and opens again (the parameters may have changed).
void Reabre(TDbRecordSet& dados);

} // namespace RelComum
