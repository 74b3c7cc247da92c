#pragma once
// A label, a field or a memo. The text is `Texto`; with `Valor` set it is
// the value formatted by `Formato`, put in the place of the first "#" of
// `Texto` when `Texto` holds one ("Data [ # ]"). A memo (`Quebra`) wraps
// at words; with `AutoAltura` the element grows to its text and the band
// grows with it.
#include <QColor>
#include <QFont>

#include <functional>
#include <optional>
#include <string>

#include "platform/report/ReportElement.h"
#include "platform/report/ReportFormat.h"
#include "platform/report/ReportValue.h"

class TReportText : public TReportElement {
public:
    TReportText(QRectF rect, std::string texto, QFont fonte);

    std::string Texto;
    std::function<TReportValue()> Valor;
    TReportFormat Formato;
    QFont Fonte;
    int Alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    QColor Cor = Qt::black;
    bool Quebra = false;
    bool AutoAltura = false;
    // May change the text, colour, font or visibility of this print.
    std::function<void(TReportText&)> AntesImprimir;

    // The text of the current print (after Preparar).
    const std::string& TextoAtual() const { return atual_; }
    const TReportValue& ValorAtual() const { return valor_; }

    double Base() const override;
    void Gerar(QPointF origem, std::vector<TReportItem>& itens) const override;

protected:
    void AntesDeImprimir() override;

private:
    // A text growing to its lines is measured for its band's height and
    // again where it is placed: the second time takes the first's measure
    // when the text, font, width and wrapping are still those measured.
    struct TMedida {
        std::string Texto;
        QFont Fonte;
        double Largura = 0;
        bool Quebra = false;
        double Altura = 0;
    };

    double AlturaAtual() const;

    std::string atual_;
    TReportValue valor_;
    std::string antes_, depois_;  // the text around the value
    mutable std::optional<TMedida> medida_;
};
