/*
 * Reads the non-empty text items of every band of every page as lines. Within a band, items whose
 * tops lie within 1 mm of a line's first top join that line. Lines run top to bottom and their
 * items left to right. Le walks the pages and their bands in order and appends each band's lines.
 */
#include "platform/report/ReportTextLines.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTolerancia = 1.0;  // mm: texts this close in height share a line

std::vector<TReportTextLine> LinhasDaFaixa(const TReportPage& pagina, size_t numPagina, int faixa) {
    std::vector<const TReportItem*> textos;
    for (const TReportItem& item : pagina.Itens)
        if (item.Tipo == TReportItem::TTipo::Texto && item.NumeroFaixa == faixa && !item.Texto.empty())
            textos.push_back(&item);
    std::stable_sort(textos.begin(), textos.end(), [](const TReportItem* a, const TReportItem* b) {
        // Tops more than 1 mm apart order by top and the others by left edge; stable_sort keeps
        // the page order among equals.
        if (std::abs(a->Rect.top() - b->Rect.top()) > kTolerancia) return a->Rect.top() < b->Rect.top();
        return a->Rect.left() < b->Rect.left();
    });
    std::vector<TReportTextLine> linhas;
    for (const TReportItem* t : textos) {
        // A new line starts when the top is over 1 mm from the current line's first top: tops
        // 10.0, 10.8 and 11.5 give lines at 10.0 and 11.5.
        if (linhas.empty() || std::abs(t->Rect.top() - linhas.back().Topo) > kTolerancia)
            linhas.push_back({numPagina, t->Faixa, faixa, pagina.Faixas[static_cast<size_t>(faixa)].Repetida,
                              t->Rect.top(), {}});
        linhas.back().Itens.push_back(t);
    }
    // Orders each line left to right, whatever order the tolerant sort above left it in.
    for (auto& l : linhas)
        std::sort(l.Itens.begin(), l.Itens.end(),
                  [](const TReportItem* a, const TReportItem* b) { return a->Rect.left() < b->Rect.left(); });
    return linhas;
}

} // namespace

std::vector<TReportTextLine> TReportTextLines::Le(const TReportDocument& doc) {
    std::vector<TReportTextLine> todas;
    for (size_t p = 0; p < doc.Paginas.size(); ++p)
        for (size_t f = 0; f < doc.Paginas[p].Faixas.size(); ++f) {
            auto linhas = LinhasDaFaixa(doc.Paginas[p], p, static_cast<int>(f));
            todas.insert(todas.end(), linhas.begin(), linhas.end());
        }
    return todas;
}
