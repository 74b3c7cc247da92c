/*
 * Builds the bills-to-pay report over a record set. The constructor sets an A4 landscape page,
 * then lays out the page header, the column section and the summary, in that order, because the
 * summary reads the section that the columns create. One table of columns drives the headings, the
 * detail fields and the choice of which columns get totals. A date header shows the filter text
 * and the emission time, and each is read through a lambda when the header prints.
 */
#include "backoffice/financeiro/urelApagar.h"

#include "platform/FormatBR.h"
#include "pos/relatorios/uRelComum.h"

using namespace RelComum;

namespace {

struct TColuna {
    const char* titulo;
    const char* campo;
    double largura;
    TReportFormat formato;
    int alinhamento;
    bool soma = false;  // summed under the column
};

const TColuna Colunas[] = {
    {"Vencimento", "VENCIMENTO", 24, TReportFormat::Data(), Esquerda},
    {"Fornecedor", "NOMEFOR", 60, {}, Esquerda},
    {"Referência", "REFERENCIA", 73, {}, Esquerda},
    {"Valor", "VALOR", 24, TReportFormat::Numero(2), Direita, true},
    {"Desconto", "DESCONTO", 22, TReportFormat::Numero(2), Direita, true},
    {"Acréscimo", "ACRESCIMO", 22, TReportFormat::Numero(2), Direita, true},
    {"Data Pagto", "DATAPAG", 24, TReportFormat::Data(), Centro},
    {"Pago", "PAGO", 28, TReportFormat::Numero(2), Direita, true},
};

} // namespace

TrelApagar::TrelApagar(TDbRecordSet& dados) : rel(Fonte(8)), fonte_(dados) {
    rel.Pagina = TReportPageSetup::A4Paisagem();
    rel.NomeDocumento = "RELATÓRIO DE CONTAS A PAGAR";
    Cabecalho();
    Colunas();
    Resumo();
}

void TrelApagar::Cabecalho() {
    const double w = rel.LarguraUtil();
    auto& t = rel.CabecalhoPagina(20);
    t.Texto({0, 0, w, 7}, "RELATÓRIO DE CONTAS A PAGAR", Centro).Fonte = Fonte(12, true);
    t.Campo({0, 9, w - 70, 5}, Texto([this] { return lblFiltro; }));
    t.Campo({w - 70, 9, 70, 5}, Texto([this] { return "Emitido: " + FormatBR::DataHora(Agora()); }), {}, Direita);
    t.Linha({0, 16, w, 0}, 0.3);
}

void TrelApagar::Colunas() {
    const double w = rel.LarguraUtil();
    auto& s = rel.Secao(&fonte_);
    auto& cab = s.CabecalhoColunas(6);
    auto& d = s.Detalhe(5);
    // Alternating shaded bands: the fill of every other line.
    auto& faixa = d.Retangulo({0, 0, w, 5}, 0);
    faixa.Preenchimento = QColor(230, 230, 230);
    d.AntesImprimir = [this, &faixa](TReportBand&) {
        faixa.Preenchimento = (linha_++ % 2) ? QColor(230, 230, 230) : QColor();
    };
    double x = 0;
    for (const TColuna& c : ::Colunas) {
        const double inicio = x + 0.5, largura = c.largura - 1;
        cab.Texto({inicio, 0, largura, 5}, c.titulo, c.alinhamento).Fonte = Fonte(8, true);
        d.Campo({inicio, 0.25, largura, 4.5}, fonte_.Campo(c.campo), c.formato, c.alinhamento);
        x += c.largura;
    }
    cab.Linha({0, 5.5, w, 0});
    // The counter is reset before each preparation, so every run of the report starts with an
    // unshaded line.
    rel.AntesPreparar = [this] { linha_ = 0; };
}

void TrelApagar::Resumo() {
    const double w = rel.LarguraUtil();
    auto& s = *rel.Secoes()[0];
    auto& r = rel.Resumo(12);
    r.Linha({0, 0.5, w, 0}, 0.3);
    double x = 0;
    TReportTotal* contagem = nullptr;
    for (const TColuna& c : ::Colunas) {
        if (c.soma) {
            auto& total = s.Total(fonte_.Campo(c.campo));
            // contagem ends as the total of the last summed column, Pago, and its record count
            // feeds the "Listados" line below.
            contagem = &total;
            r.Campo({x + 0.5, 1.5, c.largura - 1, 5}, total.CampoSoma(), TReportFormat::Numero(2), Direita).Fonte =
                Fonte(8, true);
        }
        x += c.largura;
    }
    r.Campo({0, 1.5, 80, 5},
            Texto([contagem] { return "Listados " + std::to_string(contagem->Contagem()) + " Registros"; }))
        .Fonte = Fonte(8, true);
}
