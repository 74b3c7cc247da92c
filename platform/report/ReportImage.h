#pragma once
// A picture scaled into its rectangle keeping its proportions, centred.
// Without a picture nothing is drawn. `Suave` off keeps sharp pixels, so a
// QR code made one pixel per module stays readable.
#include <QImage>

#include <functional>
#include <memory>

#include "platform/report/ReportElement.h"

class TReportImage : public TReportElement {
public:
    explicit TReportImage(QRectF rect) : TReportElement(rect) {}

    std::shared_ptr<const QImage> Imagem;
    bool Suave = true;
    // May set the picture of this print.
    std::function<void(TReportImage&)> AntesImprimir;

    void Gerar(QPointF origem, std::vector<TReportItem>& itens) const override;

protected:
    void AntesDeImprimir() override {
        if (AntesImprimir) AntesImprimir(*this);
    }
};
