/*
 * Helpers that the report layouts call while a report prepares. They read money from a dataset's
 * current row or sum it over every row, give an Arial font in a chosen size and weight, wrap a
 * computed text as a report field, write the long pt-BR date and reopen a dataset.
 */
#include "pos/relatorios/uRelComum.h"

#include "platform/report/ReportMetrics.h"

namespace RelComum {

QFont Fonte(double pontos, bool negrito) { return TReportMetrics::Fonte("Arial", pontos, negrito); }

Currency Valor(TDbRecordSet& dados, const std::string& campo) {
    // A closed dataset, or one past its last row, reads as zero.
    if (!dados.Active() || dados.Eof()) return Currency();
    return dados.FieldByName(campo).AsCurrency();
}

Currency Soma(TDbRecordSet& dados, const std::string& campo) {
    Currency total;
    if (!dados.Active()) return total;
    // This walks the cursor and leaves the dataset at Eof.
    for (dados.First(); !dados.Eof(); dados.Next()) total += dados.FieldByName(campo).AsCurrency();
    return total;
}

std::function<TReportValue()> Texto(std::function<std::string()> texto) {
    return [texto = std::move(texto)] { return TReportValue(texto()); };
}

std::string DataExtenso(TDateTime data) {
    static const char* const dias[] = {"domingo", "segunda-feira", "terça-feira", "quarta-feira",
                                       "quinta-feira", "sexta-feira", "sábado"};
    static const char* const meses[] = {"janeiro", "fevereiro", "março", "abril", "maio", "junho",
                                        "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"};
    TDateParts p = DecodeDateTime(data);
    // Both tables are 0-based and the values are 1-based. A month 3 picks março, and a DayOfWeek
    // of 1 picks domingo.
    return std::string(dias[DayOfWeek(data) - 1]) + ", " + std::to_string(p.day) + " de " + meses[p.month - 1] +
           " de " + std::to_string(p.year);
}

void Reabre(TDbRecordSet& dados) {
    dados.Close();
    dados.Open();
}

} // namespace RelComum
