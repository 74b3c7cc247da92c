/*
 * Lays the report's bands into a TReportDocument, tracking the current height y_ on the last page.
 * Executa opens the first page, then prints titles, each section and summaries, then closes the
 * page. Imprime is the single place a band is placed: it starts a new page when the band would
 * cross Limite. NovaPagina prints the page headers, then the column headers of every section on
 * the ativas_ stack, so a section broken across pages shows its columns again. ImprimeLinhas walks
 * a data source row by row, printing group footers and headers when group keys change.
 */
#include "platform/report/ReportLayout.h"

#include <limits>

TReportDocument TReportLayout::Executa() {
    doc_ = TReportDocument();
    doc_.Largura = r_.Pagina.Largura;
    doc_.Altura = r_.Pagina.Altura;
    doc_.Titulo = r_.NomeDocumento;
    doc_.Folha = r_.NomeFolha;
    NovaPagina();
    ImprimeTodas(r_.Titulos());
    for (const auto& s : r_.Secoes()) ImprimeSecao(*s);
    ImprimeTodas(r_.Resumos());
    FechaPagina();
    return std::move(doc_);
}

double TReportLayout::AlturaRodape() const {
    double h = 0;
    for (const auto& f : r_.RodapesPagina()) h += f->Altura;
    return h;
}

// Bottom edge for bands: the footers' total height is reserved above the bottom margin. For
// example, A4 with an 8 mm footer gives 297 - 10 - 8 = 279 mm. With height by content there is no
// limit, so no page break ever happens.
double TReportLayout::Limite() const {
    if (r_.Pagina.AlturaPeloConteudo) return std::numeric_limits<double>::max();
    return r_.Pagina.Altura - r_.Pagina.MargemInferior - AlturaRodape();
}

void TReportLayout::NovaPagina() {
    doc_.Paginas.emplace_back();
    y_ = r_.Pagina.MargemSuperior;
    emCabecalho_ = true;
    ImprimeTodas(r_.CabecalhosPagina());
    repetindo_ = true;
    for (TReportSection* s : ativas_) ImprimeTodas(s->CabecalhosColunas());
    repetindo_ = false;
    emCabecalho_ = false;
    inicioCorpo_ = y_;
}

void TReportLayout::FechaPagina() {
    emCabecalho_ = true;
    // On a fixed page the footers are pushed down to the limit so they sit at the page bottom. On
    // a content-height page they follow the last band, and the page then ends at the bottom margin
    // below them.
    if (!r_.Pagina.AlturaPeloConteudo) y_ = Limite();
    ImprimeTodas(r_.RodapesPagina());
    emCabecalho_ = false;
    if (r_.Pagina.AlturaPeloConteudo) doc_.Altura = y_ + r_.Pagina.MargemInferior;
}

void TReportLayout::Imprime(TReportBand& faixa) {
    if (!faixa.Preparar()) return;
    const double h = faixa.AlturaAtual();
    // emCabecalho_ blocks breaks while headers and footers print, which would otherwise recurse
    // into NovaPagina. y_ > inicioCorpo_ lets a band taller than the body print on a fresh page
    // instead of breaking again and again.
    if (!emCabecalho_ && y_ + h > Limite() && y_ > inicioCorpo_) {
        FechaPagina();
        NovaPagina();
    }
    TReportPage& pagina = doc_.Paginas.back();
    // The band's number is its index among the bands already on this page, recorded next in
    // Faixas.
    faixa.Gerar(QPointF(r_.Pagina.MargemEsquerda, y_), pagina.Itens, static_cast<int>(pagina.Faixas.size()));
    pagina.Faixas.push_back({faixa.Tipo, y_, h, repetindo_});
    y_ += h;
}

void TReportLayout::ImprimeTodas(const std::vector<std::unique_ptr<TReportBand>>& faixas) {
    for (const auto& f : faixas) Imprime(*f);
}

void TReportLayout::ImprimeSecao(TReportSection& s) {
    // -1 clears every total whose group level is -1 or more.
    s.LimpaTotais(-1);
    ImprimeTodas(s.CabecalhosColunas());
    // Pushed only after the section's own column headers print, and popped before its footers. A
    // break during either therefore does not repeat these column headers.
    ativas_.push_back(&s);
    if (s.Fonte) {
        ImprimeLinhas(s);
    } else {
        if (s.AoImprimirLinha) s.AoImprimirLinha();
        ImprimeTodas(s.Detalhes());
        for (const auto& sub : s.SubSecoes()) ImprimeSecao(*sub);
    }
    ativas_.pop_back();
    ImprimeTodas(s.Rodapes());
}

void TReportLayout::ImprimeLinhas(TReportSection& s) {
    const auto& grupos = s.Grupos();
    std::vector<TReportValue> chaves(grupos.size());
    bool primeira = true;
    for (s.Fonte->First(); !s.Fonte->Eof(); s.Fonte->Next()) {
        size_t inicio = grupos.size();
        for (size_t g = 0; g < grupos.size(); ++g) {
            TReportValue k = grupos[g]->Quebra();
            // inicio becomes the first group whose key changed, or 0 on the first row; every group
            // inside it breaks too. With groups state and city, a row that changes only the city
            // gives inicio = 1.
            if (inicio == grupos.size() && (primeira || !(k == chaves[g]))) inicio = g;
            chaves[g] = std::move(k);
        }
        // Footers go from the innermost group out to inicio, before totals change, so they still
        // show the finished group's totals.
        if (!primeira)
            for (size_t g = grupos.size(); g-- > inicio;) ImprimeTodas(grupos[g]->Rodapes());
        // Totals of the broken groups and deeper are cleared before this row is accumulated, so
        // the new group starts with this row.
        if (inicio < grupos.size()) s.LimpaTotais(static_cast<int>(inicio));
        s.AcumulaTotais();
        for (size_t g = inicio; g < grupos.size(); ++g) ImprimeTodas(grupos[g]->Cabecalhos());
        if (s.AoImprimirLinha) s.AoImprimirLinha();
        ImprimeTodas(s.Detalhes());
        for (const auto& sub : s.SubSecoes()) ImprimeSecao(*sub);
        primeira = false;
    }
    // After the last row every group closes, innermost first; with no rows nothing was opened, so
    // no footer prints.
    if (!primeira)
        for (size_t g = grupos.size(); g-- > 0;) ImprimeTodas(grupos[g]->Rodapes());
}
