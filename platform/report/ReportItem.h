#pragma once
// One thing drawn on a prepared page, in millimetres from the page's top
// left corner: a text, a line, a rectangle or a picture. Every output (PDF,
// printer, preview, the exports) works from these.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>

#include <memory>
#include <string>

#include "platform/report/ReportBandKind.h"
#include "platform/report/ReportValue.h"

struct TReportItem {
    enum class TTipo { Texto, Linha, Retangulo, Imagem };

    TTipo Tipo = TTipo::Texto;
    QRectF Rect;  // mm; a line goes from the top left to the bottom right corner
    // Texto: the text (it may hold the page number tokens of TReportDocument),
    // and the value it shows when it came from a field (the spreadsheet keeps
    // numbers as numbers); a field inside a text ("TOTAL => #") keeps the
    // text around the value too.
    std::string Texto;
    TReportValue Valor;
    std::string AntesDoValor, DepoisDoValor;
    QFont Fonte;
    int Alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    bool Quebra = false;  // word wrap inside the rectangle
    QColor Cor = Qt::black;
    // Linha and Retangulo: pen width in mm (0: no pen), fill (invalid: none).
    double Espessura = 0.2;
    QColor Preenchimento;
    // Imagem: scaled into the rectangle keeping its proportions, centred;
    // Suave off draws sharp pixels (QR codes).
    std::shared_ptr<const QImage> Imagem;
    bool Suave = true;
    // The band that drew it: its kind and its number on the page.
    TBandKind Faixa = TBandKind::Detalhe;
    int NumeroFaixa = 0;
};
