#pragma once
// A group of a section's rows: consecutive rows with the same break value.
// Its header bands print before the group's first row, its footer bands
// after its last.
#include <QFont>

#include <functional>
#include <memory>
#include <vector>

#include "platform/report/ReportBand.h"

class TReportGroup {
public:
    TReportGroup(std::function<TReportValue()> quebra, QFont fonte)
        : Quebra(std::move(quebra)), fonte_(std::move(fonte)) {}

    std::function<TReportValue()> Quebra;

    TReportBand& Cabecalho(double altura) { return Nova(cabecalhos_, TBandKind::CabecalhoGrupo, altura); }
    TReportBand& Rodape(double altura) { return Nova(rodapes_, TBandKind::RodapeGrupo, altura); }
    const std::vector<std::unique_ptr<TReportBand>>& Cabecalhos() const { return cabecalhos_; }
    const std::vector<std::unique_ptr<TReportBand>>& Rodapes() const { return rodapes_; }

private:
    TReportBand& Nova(std::vector<std::unique_ptr<TReportBand>>& lista, TBandKind tipo, double altura) {
        lista.push_back(std::make_unique<TReportBand>(tipo, altura, fonte_));
        return *lista.back();
    }

    QFont fonte_;
    std::vector<std::unique_ptr<TReportBand>> cabecalhos_, rodapes_;
};
