/*
 * Holds a section's column headers, details, footers, groups, subsections and totals in unique_ptr
 * vectors. Each builder returns a reference to the new object. References stay valid as the
 * vectors grow, because the objects themselves do not move. New bands, groups and subsections all
 * take the section's text font. TReportLayout clears totals by group level and accumulates them on
 * each row.
 */
#include "platform/report/ReportSection.h"

TReportSection::TReportSection(TReportDataSource* fonte, QFont fonte_texto)
    : Fonte(fonte), fonteTexto_(std::move(fonte_texto)) {}

// The band belongs to the list; the caller only configures it through the returned reference.
TReportBand& TReportSection::Nova(std::vector<std::unique_ptr<TReportBand>>& lista, TBandKind tipo, double altura) {
    lista.push_back(std::make_unique<TReportBand>(tipo, altura, fonteTexto_));
    return *lista.back();
}

TReportBand& TReportSection::CabecalhoColunas(double altura) {
    return Nova(cabecalhos_, TBandKind::CabecalhoColunas, altura);
}
TReportBand& TReportSection::Detalhe(double altura) { return Nova(detalhes_, TBandKind::Detalhe, altura); }
TReportBand& TReportSection::Rodape(double altura) { return Nova(rodapes_, TBandKind::RodapeSecao, altura); }

TReportGroup& TReportSection::Grupo(std::function<TReportValue()> quebra) {
    grupos_.push_back(std::make_unique<TReportGroup>(std::move(quebra), fonteTexto_));
    return *grupos_.back();
}

TReportSection& TReportSection::SubSecao(TReportDataSource* fonte) {
    subsecoes_.push_back(std::make_unique<TReportSection>(fonte, fonteTexto_));
    return *subsecoes_.back();
}

TReportTotal& TReportSection::Total(std::function<TReportValue()> valor, int grupo) {
    totais_.push_back(std::make_unique<TReportTotal>(std::move(valor), grupo));
    return *totais_.back();
}

// Clears the totals of level nivel and deeper. nivel 1 clears groups 1 and 2 but keeps group 0; -1
// clears totals of every level from -1 up.
void TReportSection::LimpaTotais(int nivel) {
    for (auto& t : totais_)
        if (t->Grupo() >= nivel) t->Limpa();
}

// Every total takes the current row, whatever its group level.
void TReportSection::AcumulaTotais() {
    for (auto& t : totais_) t->Acumula();
}
