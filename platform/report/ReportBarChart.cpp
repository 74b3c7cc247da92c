/*
 * Draws three items per pair read at the last preparation: a label text, a filled rectangle for
 * the bar, and a right-aligned value.
 */
#include "platform/report/ReportBarChart.h"

#include <algorithm>

#include "platform/FormatBR.h"

void TReportBarChart::Gerar(QPointF origem, std::vector<TReportItem>& itens) const {
    if (atuais_.empty()) return;
    // maior starts at a default Currency, and bars are scaled against the largest value.
    Currency maior;
    for (const auto& d : atuais_) maior = std::max(maior, d.second);
    const QRectF area = Rect.translated(origem);
    // Rows are at most 6 mm tall; 10 pairs in a 40 mm area get 4 mm each.
    const double linha = std::min(6.0, area.height() / static_cast<double>(atuais_.size()));
    // At 100 mm wide: the label takes 35, the value 20, and a bar reaches at most 100-35-20-2 = 43
    // mm.
    const double rotulo = area.width() * 0.35, valor = area.width() * 0.2;
    const double barraMax = area.width() - rotulo - valor - 2;
    double y = area.top();
    for (const auto& [texto, v] : atuais_) {
        TReportItem nome;
        nome.Rect = QRectF(area.left(), y, rotulo, linha);
        nome.Texto = texto;
        nome.Fonte = Fonte;
        itens.push_back(nome);

        // A value that is not positive, or a largest value that is not positive, gives fraction 0,
        // drawn as a 0.1 mm sliver.
        double fracao = maior > Currency() && v > Currency() ? v.ToDouble() / maior.ToDouble() : 0;
        TReportItem barra;
        barra.Tipo = TReportItem::TTipo::Retangulo;
        barra.Rect = QRectF(area.left() + rotulo + 1, y + linha * 0.15, std::max(0.1, barraMax * fracao), linha * 0.7);
        barra.Espessura = 0;
        barra.Preenchimento = CorBarra;
        itens.push_back(barra);

        // The value copies the label item to keep its font and row height, then moves to the right
        // column.
        TReportItem numero = nome;
        numero.Rect = QRectF(area.right() - valor, y, valor, linha);
        numero.Texto = FormatBR::Numero(v, 2);
        numero.Valor = TReportValue(v);
        numero.Alinhamento = Qt::AlignRight | Qt::AlignVCenter;
        itens.push_back(numero);
        y += linha;
    }
}
