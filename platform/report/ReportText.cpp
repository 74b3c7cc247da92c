/*
 * Prepares each print of the text and turns it into a page item. AntesDeImprimir fixes the printed
 * text and value. AlturaAtual measures that text and keeps the measure. Base and Gerar both use
 * this height.
 */
#include "platform/report/ReportText.h"

#include <algorithm>

#include "platform/report/ReportMetrics.h"

TReportText::TReportText(QRectF rect, std::string texto, QFont fonte)
    : TReportElement(rect), Texto(std::move(texto)), Fonte(std::move(fonte)) {}

void TReportText::AntesDeImprimir() {
    // The hook runs before the value is read, so a change it makes to Valor, Texto or Formato
    // counts for this print.
    if (AntesImprimir) AntesImprimir(*this);
    valor_ = Valor ? Valor() : TReportValue();
    if (!Valor) {
        atual_ = Texto;
        return;
    }
    std::string formatado = Formato.Formatar(valor_);
    // Only the first '#' is replaced; with none, `antes_` and `depois_` stay empty and the
    // formatted value alone is printed, so a field whose Texto is "Total" drops that word.
    size_t p = Texto.find('#');
    antes_ = p == std::string::npos ? "" : Texto.substr(0, p);
    depois_ = p == std::string::npos ? "" : Texto.substr(p + 1);
    atual_ = antes_ + formatado + depois_;
}

double TReportText::AlturaAtual() const {
    if (!AutoAltura) return Rect.height();
    // A hook that changes the text, font, width or wrapping between the two measurements forces a
    // new measure instead of the stale one.
    const bool medido = medida_ && medida_->Texto == atual_ && medida_->Largura == Rect.width() &&
                        medida_->Quebra == Quebra && medida_->Fonte == Fonte;
    if (!medido)
        medida_ = TMedida{atual_, Fonte, Rect.width(), Quebra,
                          TReportMetrics::AlturaTexto(Fonte, atual_, Rect.width(), Quebra)};
    // Never shorter than the designed rectangle: a 5 mm box whose text measures 12 mm gives 12,
    // and one whose text measures 3 mm gives 5.
    return std::max(Rect.height(), medida_->Altura);
}

double TReportText::Base() const { return Rect.top() + AlturaAtual(); }

void TReportText::Gerar(QPointF origem, std::vector<TReportItem>& itens) const {
    TReportItem item;
    item.Tipo = TReportItem::TTipo::Texto;
    item.Rect = QRectF(Rect.topLeft() + origem, QSizeF(Rect.width(), AlturaAtual()));
    item.Texto = atual_;
    // A field keeps its value for the spreadsheet.
    if (Valor) {
        // The value goes as the format prints it, with the text before and after kept apart, so an
        // export can split a label from its number.
        item.Valor = Formato.ComoImpresso(valor_);
        item.AntesDoValor = antes_;
        item.DepoisDoValor = depois_;
    }
    item.Fonte = Fonte;
    item.Alinhamento = Alinhamento;
    item.Quebra = Quebra;
    item.Cor = Cor;
    itens.push_back(std::move(item));
}
