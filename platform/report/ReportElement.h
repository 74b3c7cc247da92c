#pragma once
// Something placed on a band, at a rectangle in millimetres from the band's
// top left corner. Before each print the element prepares itself (its
// before-print event, its visibility); a hidden element draws nothing and
// does not grow the band.
#include <QPointF>
#include <QRectF>

#include <functional>
#include <vector>

#include "platform/report/ReportItem.h"

class TReportElement {
public:
    explicit TReportElement(QRectF rect) : Rect(rect) {}
    virtual ~TReportElement() = default;
    TReportElement(const TReportElement&) = delete;
    TReportElement& operator=(const TReportElement&) = delete;

    QRectF Rect;
    std::function<bool()> Visivel;  // empty: always visible

    // Runs the before-print event and decides the visibility.
    void Preparar() {
        AntesDeImprimir();
        imprimir_ = !Visivel || Visivel();
    }
    bool Imprime() const { return imprimir_; }
    // The bottom of the element inside its band once prepared (texts that
    // grow with their content report their grown height).
    virtual double Base() const { return Rect.bottom(); }
    // Adds what the element draws, with the band's top left corner at `origem`.
    virtual void Gerar(QPointF origem, std::vector<TReportItem>& itens) const = 0;

protected:
    virtual void AntesDeImprimir() {}

private:
    bool imprimir_ = true;
};
