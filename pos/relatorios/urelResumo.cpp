/*
 * Builds the client summary's whole layout in the constructor. A title band carries the date and
 * the client's register fields. A section repeats once per row of fResCli_, that is, once per
 * order. Each order nests its item list from fResCliItens_ and ends with a footer of that order's
 * amounts. Section totals over TOTAL, DESCONTO and PAGO feed a closing footer whose values are
 * computed as it prints.
 */
#include "pos/relatorios/urelResumo.h"

#include "pos/relatorios/uRelComum.h"

using namespace RelComum;

TfrelResumo::TfrelResumo(Tdmrel& rel) : relResumoCli(Fonte()), fResCli_(rel.qResCli), fResCliItens_(rel.qResCliItens) {
    TReport& r = relResumoCli;
    r.NomeDocumento = "Resumo do Cliente";
    const double W = r.LarguraUtil();
    auto& c = fResCli_;

    // The band is 36 tall: the rule at y 30 closes it below the three field rows at y 10, 15 and
    // 21.
    auto& t = r.Titulo(36);
    t.Texto({0, 0, W, 8}, "Resumo do Cliente", Centro).Fonte = Fonte(14, true);
    // Drawn over the right end of the centred title's first row, so the printing date shares the
    // line with the title.
    t.Campo({0, 0, W, 5}, [] { return TReportValue::Data(Date()); }, TReportFormat::Data(), Direita);
    t.Campo({0, 10, 60, 5}, c.Campo("CODCLI"), {}, Esquerda, "Cliente/Ficha: #");
    t.Campo({60, 10, W - 60, 5}, c.Campo("NOME"), {}, Esquerda, "Nome: #");
    t.Campo({0, 15, W, 5}, c.Campo("TELEFONES"), {}, Esquerda, "Telefones: #");
    t.Campo({0, 21, 40, 5}, c.Campo("CXCODIGO"), {}, Esquerda, "Caixa: # ");
    t.Campo({40, 21, 45, 5}, c.Campo("DATAABERTURA"), TReportFormat::Data(), Esquerda, "Abertura: # ");
    t.Campo({85, 21, 20, 5}, c.Campo("HORAABERTURA"), TReportFormat::Hora(), Esquerda, " # ");
    t.Campo({105, 21, 50, 5}, c.Campo("DATAFECHAMENTO"), TReportFormat::Data(), Esquerda, "Fechamento: # ");
    t.Campo({155, 21, 35, 5}, c.Campo("HORAFECHAMENTO"), TReportFormat::Hora(), Esquerda, " # ");
    t.Linha({0, 30, W, 0});

    // The section over fResCli_ prints one detail band per order row; the item subsection below is
    // nested inside it, so items print under their order.
    auto& pedidos = r.Secao(&c);
    auto& p = pedidos.Detalhe(7);
    p.Campo({0, 1, 60, 6}, c.Campo("CODPED"), {}, Esquerda, "Pedido: #").Fonte = Fonte(9, true);
    p.Campo({60, 1, 60, 6}, c.Campo("DATAPED"), TReportFormat::Data(), Esquerda, "Data: #");

    auto& itens = pedidos.SubSecao(&fResCliItens_);
    auto& ic = itens.CabecalhoColunas(5);
    auto& id = itens.Detalhe(5);
    struct Coluna {
        const char* titulo;
        const char* campo;
        double x, largura;
        TReportFormat formato;
        int alinhamento;
    };
    // Each column's x and width serve both the bold header text and the detail field, which keeps
    // titles aligned over their values.
    const Coluna colunas[] = {
        {"Descrição do Produto", "PRODUTO", 5, 80, {}, Esquerda},
        {"Cód.Produto", "CODPROD", 85, 25, {}, Direita},
        {"P.Unitário", "PUNITARIO", 110, 27, TReportFormat::Numero(2), Direita},
        {"Quantidade", "QUANTIDADE", 137, 26, TReportFormat::Numero(3), Direita},
        {"P.Unitário ", "PTOTAL", 163, 27, TReportFormat::Numero(2), Direita},
    };
    for (const auto& col : colunas) {
        ic.Texto({col.x, 0, col.largura, 5}, col.titulo, col.alinhamento).Fonte = Fonte(8, true);
        id.Campo({col.x, 0, col.largura, 5}, fResCliItens_.Campo(col.campo), col.formato, col.alinhamento);
    }
    auto& it = itens.Rodape(8);
    const char* campos[] = {"TOTAL", "DESCONTO", "APAGAR", "PAGO", "TROCO"};
    const char* rotulos[] = {"Total: #", "Desconto: #", "Apagar: #", "Pago: #", "Troco: #"};
    // Five boxes 30 wide side by side, at x 40, 70, 100, 130 and 160, reading the order row's
    // amounts, not a sum over its items.
    for (int i = 0; i < 5; ++i)
        it.Campo({40 + i * 30.0, 1, 30, 5}, c.Campo(campos[i]), TReportFormat::Numero(2), Direita, rotulos[i]);
    it.Linha({0, 7, W, 0});

    // Accumulators over every order row of the section; the footer lambdas below read them through
    // references, at print time.
    auto& total = pedidos.Total(c.Campo("TOTAL"));
    auto& desconto = pedidos.Total(c.Campo("DESCONTO"));
    auto& pago = pedidos.Total(c.Campo("PAGO"));
    auto& f = pedidos.Rodape(30);
    // Each footer line is a right-aligned bold currency field from x 100, its value taken from the
    // given function when the band prints.
    auto linha = [&](double y, const char* modelo, std::function<Currency()> valor) {
        f.Campo({100, y, W - 100, 5}, [valor] { return TReportValue(valor()); }, TReportFormat::Moeda(), Direita, modelo)
            .Fonte = Fonte(9, true);
    };
    linha(2, "Total Vendido: #", [&total] { return total.Soma(); });
    linha(7, "(-) Descontos: #", [&desconto] { return desconto.Soma(); });
    // Worked example: total 100, discounts 10 and paid 100 give A Pagar 90.
    linha(12, "A Pagar: #", [&total, &desconto] { return total.Soma() - desconto.Soma(); });
    linha(17, "Pago: #", [&pago] { return pago.Soma(); });
    // With the same numbers, Troco is 100 minus 90, that is 10; a negative result means less was
    // paid than owed.
    linha(22, "Troco: #", [&total, &desconto, &pago] { return pago.Soma() - (total.Soma() - desconto.Soma()); });
}
