#pragma once
// A band: a strip as wide as the page's printable area holding elements.
// Before each print its before-print event runs (it may change the height),
// then its visibility predicate decides whether it prints. With AutoAltura
// the band is as tall as its lowest visible element when that passes the
// height.
#include <QFont>
#include <QRectF>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/report/ReportBandKind.h"
#include "platform/report/ReportBarChart.h"
#include "platform/report/ReportElement.h"
#include "platform/report/ReportFormat.h"
#include "platform/report/ReportImage.h"
#include "platform/report/ReportShape.h"
#include "platform/report/ReportText.h"

class TReportBand {
public:
    TReportBand(TBandKind tipo, double altura, QFont fonte);
    TReportBand(const TReportBand&) = delete;
    TReportBand& operator=(const TReportBand&) = delete;

    TBandKind Tipo;
    double Altura;  // mm
    bool AutoAltura = false;
    QFont Fonte;    // font of the texts added without one
    std::function<bool()> Visivel;
    std::function<void(TReportBand&)> AntesImprimir;

    template <class T, class... A>
    T& Adiciona(A&&... args) {
        auto e = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *e;
        elementos_.push_back(std::move(e));
        return ref;
    }
    // A fixed text.
    TReportText& Texto(QRectF rect, std::string texto, int alinhamento = Qt::AlignLeft | Qt::AlignVCenter);
    // A value (a field, an expression) with its format; `modelo` may hold
    // the "#" that the value replaces.
    TReportText& Campo(QRectF rect, std::function<TReportValue()> valor, TReportFormat formato = {},
                       int alinhamento = Qt::AlignLeft | Qt::AlignVCenter, std::string modelo = "");
    TReportShape& Linha(QRectF rect, double espessura = 0.2);
    TReportShape& Retangulo(QRectF rect, double espessura = 0.2);
    TReportImage& Imagem(QRectF rect);
    TReportBarChart& Grafico(QRectF rect);

    const std::vector<std::unique_ptr<TReportElement>>& Elementos() const { return elementos_; }

    // One print: runs the events; false when the band does not print.
    bool Preparar();
    // The height of the print prepared.
    double AlturaAtual() const;
    void Gerar(QPointF origem, std::vector<TReportItem>& itens, int numero) const;

private:
    std::vector<std::unique_ptr<TReportElement>> elementos_;
};
