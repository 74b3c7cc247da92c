/*
 * Builds a band's elements and runs its print cycle. Each factory creates its element through
 * Adiciona, which stores it in elementos_ and returns a reference; texts and charts get the band's
 * Fonte. One print goes in order: Preparar runs the events and each element's preparation.
 * AlturaAtual then measures the band, and Gerar appends the visible elements' items tagged with
 * the band's kind and number.
 */
#include "platform/report/ReportBand.h"

#include <algorithm>

TReportBand::TReportBand(TBandKind tipo, double altura, QFont fonte)
    : Tipo(tipo), Altura(altura), Fonte(std::move(fonte)) {}

TReportText& TReportBand::Texto(QRectF rect, std::string texto, int alinhamento) {
    auto& t = Adiciona<TReportText>(rect, std::move(texto), Fonte);
    t.Alinhamento = alinhamento;
    return t;
}

TReportText& TReportBand::Campo(QRectF rect, std::function<TReportValue()> valor, TReportFormat formato,
                                int alinhamento, std::string modelo) {
    // A field is a text whose text is the template; Valor and Formato are set on that same element
    // afterwards.
    auto& t = Texto(rect, std::move(modelo), alinhamento);
    t.Valor = std::move(valor);
    t.Formato = std::move(formato);
    return t;
}

TReportShape& TReportBand::Linha(QRectF rect, double espessura) {
    auto& s = Adiciona<TReportShape>(TReportShape::TForma::Linha, rect);
    s.Espessura = espessura;
    return s;
}

TReportShape& TReportBand::Retangulo(QRectF rect, double espessura) {
    auto& s = Adiciona<TReportShape>(TReportShape::TForma::Retangulo, rect);
    s.Espessura = espessura;
    return s;
}

TReportImage& TReportBand::Imagem(QRectF rect) { return Adiciona<TReportImage>(rect); }

TReportBarChart& TReportBand::Grafico(QRectF rect) { return Adiciona<TReportBarChart>(rect, Fonte); }

bool TReportBand::Preparar() {
    if (AntesImprimir) AntesImprimir(*this);
    // A hidden band returns before its elements are prepared.
    if (Visivel && !Visivel()) return false;
    for (auto& e : elementos_) e->Preparar();
    return true;
}

double TReportBand::AlturaAtual() const {
    // Example: Altura 5 with visible elements ending at 4 and 8.5 gives 8.5; hidden elements are
    // not counted, and the result never falls below Altura.
    if (!AutoAltura) return Altura;
    double h = Altura;
    for (const auto& e : elementos_)
        if (e->Imprime()) h = std::max(h, e->Base());
    return h;
}

void TReportBand::Gerar(QPointF origem, std::vector<TReportItem>& itens, int numero) const {
    // Only the items this call appends, from inicio on, get the band's kind and number.
    size_t inicio = itens.size();
    for (const auto& e : elementos_)
        if (e->Imprime()) e->Gerar(origem, itens);
    for (size_t i = inicio; i < itens.size(); ++i) {
        itens[i].Faixa = Tipo;
        itens[i].NumeroFaixa = numero;
    }
}
