/*
 * Builds the A4 list reports at construction: losses, cancellations, best sellers, purchase
 * suggestion, waiter commission, product list, sales and profit, and the stock inventory. All but
 * the stock report go through Lista. Lista adds the shared page header from Titulo and an
 * AntesPreparar that binds the data source to whatever record set the caller has set, then reopens
 * qConfig. Colunas then lays out the column headings and the single detail band. The stock report
 * opens and closes its own header and item queries.
 */
#include "pos/relatorios/urel.h"

#include "platform/Exception.h"
#include "pos/core/funcoesBanco.h"
#include "pos/relatorios/uRelComum.h"

using namespace RelComum;

namespace {

// Width of every layout. The column widths of each report add up to exactly this; for example, the
// losses report has 18 + 40 + 18 + 58 + 18 + 16 + 22 = 190.
constexpr double LarguraA4 = 190;
// Titulo keeps a reference to the period string, so the report with no period needs a string that
// lives as long as the report does.
const std::string kSemPeriodo;

// Returns the same element, so it can wrap a creation call. Colunas then lowers the heading size
// to 8.
TReportText& Negrito(TReportText& t) {
    t.Fonte = Fonte(9, true);
    return t;
}

} // namespace

Tfrel::Tfrel(Tdmrel& rel)
    : relPerdas(Fonte(8)), relCancelamentos(Fonte(8)), relMaisVendidos(Fonte(8)), relCompras(Fonte(8)),
      relComGarcon(Fonte(8)), relListaProd(Fonte(8)), relVendasLucro(Fonte(8)), relEstoque(Fonte(8)),
      qconsPerdas(&rel.DMPrincipal().qconsPerdas), qconsCancelamentos(&rel.DMPrincipal().qconsCancelamentos),
      qconsMaisVendidos(&rel.DMPrincipal().qconsMaisVendidos), qconsCompras(&rel.DMPrincipal().qconsCompras),
      qconsComGarcon(&rel.DMPrincipal().qconsComGarcon), qProdutos(&rel.DMPrincipal().qProdutos), rel_(rel), fConfig_(rel.DMPrincipal().qConfig),
      vendasLucro_(&rel.qrelVendasLucro), itRelEstoque_(&rel.qItRelEstoque) {
    fRelEstoque_.Liga(&rel.qRelEstoque);
    MontaPerdas();
    MontaCancelamentos();
    MontaMaisVendidos();
    MontaCompras();
    MontaComGarcon();
    MontaListaProd();
    MontaVendasLucro();
    MontaEstoque();
}

// Header repeated on every page. The page tokens are left for the document to fill in. The period
// is captured by reference and read at print time, so periodo must outlive the report; the lbl
// members passed in do. The title is a function so the stock report can supply text that changes.
void Tfrel::Titulo(TReport& r, std::function<std::string()> titulo, const std::string& periodo) {
    auto& t = r.CabecalhoPagina(26);
    t.Campo({0, 0, 120, 5}, Texto([] { return DataExtenso(Date()); }));
    t.Texto({120, 0, LarguraA4 - 120, 5},
            std::string("Página ") + TReportDocument::TokenPagina + " de " + TReportDocument::TokenTotalPaginas,
            Direita);
    t.Campo({0, 6, LarguraA4, 7}, Texto(std::move(titulo)), {}, Centro).Fonte = Fonte(12, true);
    Negrito(t.Campo({0, 14, 120, 5}, fConfig_.Campo("EMPRESA")));
    t.Campo({0, 19, 120, 5}, fConfig_.Campo("CNPJ"));
    t.Campo({120, 19, LarguraA4 - 120, 5}, Texto([&periodo] { return periodo; }), {}, Direita);
    t.Linha({0, 25, LarguraA4, 0}, 0.3);
}

// dados points at a pointer member, so the caller can set or change the record set after
// construction. The check and the binding happen on each print, and a null set throws an Exception
// that names nomeDados.
TReportSection& Tfrel::Lista(TReport& r, const std::string& titulo, const std::string& periodo, TRelFonte& fonte,
                             TDbRecordSet* const* dados, const char* nomeDados) {
    r.NomeDocumento = titulo;
    Titulo(r, [titulo] { return titulo; }, periodo);
    r.AntesPreparar = [this, &fonte, dados, nomeDados] {
        if (!*dados) throw Exception(std::string("Dados do relatório não informados: ") + nomeDados);
        fonte.Liga(*dados);
        Reabre(rel_.DMPrincipal().qConfig);
    };
    r.DepoisPreparar = [this] { rel_.DMPrincipal().qConfig.Close(); };
    return r.Secao(&fonte);
}

// x accumulates the column widths. Each heading and field is inset 0.5 on both sides: with a first
// column of 18, the field spans 0.5 to 17.5 and the next column starts at 18. The detail band is
// created here, so callers that use Detalhes()[0] must come after this call. Its elements follow
// the column order.
void Tfrel::Colunas(TReportSection& s, TRelFonte& fonte, std::initializer_list<TColuna> colunas) {
    auto& cab = s.CabecalhoColunas(6);
    auto& d = s.Detalhe(4.5);
    double x = 0;
    for (const auto& c : colunas) {
        // A millimetre of space between neighbouring columns.
        const double inicio = x + 0.5, largura = c.largura - 1;
        Negrito(cab.Texto({inicio, 0, largura, 5}, c.titulo, c.alinhamento)).Fonte.setPointSize(8);
        d.Campo({inicio, 0, largura, 4.5}, fonte.Campo(c.campo), c.formato, c.alinhamento);
        x += c.largura;
    }
    cab.Linha({0, 5.5, LarguraA4, 0});
}

void Tfrel::MontaPerdas() {
    auto& s = Lista(relPerdas, "LISTAGEM DAS PERDAS", lblPeriodoPerdas, fPerdas_, &qconsPerdas, "qconsPerdas");
    auto& f = fPerdas_;
    // One group per DATA value; its header shows the day.
    Negrito(s.Grupo(f.Campo("DATA")).Cabecalho(6).Campo({0, 0.5, LarguraA4, 5}, f.Campo("DATA"), TReportFormat::Data(),
                                                          Esquerda, "Data: #"));
    Colunas(s, f, {{"CAIXA", "CAIXA", 18, TReportFormat::Inteiro(6), Esquerda},
                   {"GARÇON", "GARCON", 40, {}, Esquerda},
                   {"CÓD.PROD", "CODPROD", 18, {}, Direita},
                   {"DESCRIÇÃO DO PRODUTO", "PRODUTO", 58, {}, Esquerda},
                   {"UNITÁRIO", "PUNITARIO", 18, TReportFormat::Numero(2), Direita},
                   {"QTDE", "QUANTIDADE", 16, TReportFormat::Numero(3), Direita},
                   {"TOTAL", "PTOTAL", 22, TReportFormat::Numero(2), Direita}});
    // The 0 pairs this sum with the group's footer, the per-day total. MontaCompras shows the
    // contrast: without the argument, the sum is printed in the section footer as the grand total.
    auto& dia = s.Total(f.Campo("PTOTAL"), 0);
    Negrito(s.Grupos()[0]->Rodape(7).Campo({0, 1, LarguraA4, 5}, dia.CampoSoma(), TReportFormat::Numero(2), Direita,
                                            "Total das Perdas do dia: #"));
}

void Tfrel::MontaCancelamentos() {
    auto& s = Lista(relCancelamentos, "LISTAGEM DOS CANCELAMENTOS", lblperiodoCancelamentos, fCancelamentos_,
                    &qconsCancelamentos, "qconsCancelamentos");
    auto& f = fCancelamentos_;
    auto& g = s.Grupo(f.Campo("CAIXA"));
    Negrito(g.Cabecalho(6).Campo({0, 0.5, LarguraA4, 5}, f.Campo("CAIXA"), {}, Esquerda, "Caixa Nº: #"));
    Colunas(s, f, {{"DATA", "DATA", 22, TReportFormat::Data(), Esquerda},
                   {"HORA", "HORA", 18, TReportFormat::Hora(), Esquerda},
                   {"CÓD.PROD", "CODPROD", 18, {}, Direita},
                   {"DESCRIÇÃO DO PRODUTO", "PRODUTO", 72, {}, Esquerda},
                   {"UNITÁRIO", "PUNITARIO", 20, TReportFormat::Numero(2), Direita},
                   {"QTDE", "QUANTIDADE", 18, TReportFormat::Numero(3), Direita},
                   {"TOTAL", "PTOTAL", 22, TReportFormat::Numero(2), Direita}});
    // The detail band from Colunas is raised from 4.5 to 9 to hold a second line at y 4.5. The
    // four fields on that line are 60 + 50 + 25 + 55 = 190 wide.
    auto& d = *s.Detalhes()[0];
    d.Altura = 9;
    d.Campo({0, 4.5, 60, 4.5}, Texto([&f] {
                return "Cancelamento: " + f.Valor("DATACANC").AsString() + " " + f.Valor("HORACANC").AsString();
            }));
    d.Campo({60, 4.5, 50, 4.5}, f.Campo("GARCON"), {}, Esquerda, "Garçon: #");
    d.Campo({110, 4.5, 25, 4.5}, f.Campo("CODCLI"), {}, Esquerda, "Cód.Cli: #");
    d.Campo({135, 4.5, 55, 4.5}, f.Campo("CLIENTE"), {}, Esquerda, "Cliente: #");
    auto& caixa = s.Total(f.Campo("PTOTAL"), 0);
    Negrito(g.Rodape(7).Campo({0, 1, LarguraA4, 5}, caixa.CampoSoma(), TReportFormat::Numero(2), Direita,
                               "Total dos Cancelamentos do Caixa: #"));
}

void Tfrel::MontaMaisVendidos() {
    auto& s = Lista(relMaisVendidos, "LISTAGEM DOS PRODUTOS MAIS VENDIDOS", lblPeriodoMaisVendidos, fMaisVendidos_,
                    &qconsMaisVendidos, "qconsMaisVendidos");
    Colunas(s, fMaisVendidos_, {{"CÓD.PROD", "CODIGO", 25, TReportFormat::Inteiro(6), Esquerda},
                                {"DESCRIÇÃO DO PRODUTO", "PRODUTO", 125, {}, Esquerda},
                                {"QTDE VENDIDA", "QUANTIDADE", 40, TReportFormat::Numero(3), Direita}});
}

void Tfrel::MontaCompras() {
    // Groups by supplier. The 16-unit group header holds three rows of supplier and contact data,
    // each row 5 apart.
    auto& s = Lista(relCompras, "SUGESTÃO DE COMPRAS", lblFiltroCompras, fCompras_, &qconsCompras, "qconsCompras");
    auto& f = fCompras_;
    auto& g = s.Grupo(f.Campo("FORNECEDOR"));
    auto& gc = g.Cabecalho(16);
    Negrito(gc.Campo({0, 1, 110, 5}, f.Campo("FORNECEDOR"), {}, Esquerda, "Fornecedor: #"));
    gc.Campo({110, 1, 80, 5}, f.Campo("CNPJ"), {}, Esquerda, "CNPJ: #");
    gc.Campo({0, 6, 110, 5}, f.Campo("ENDERECO"), {}, Esquerda, "Endereço: #");
    gc.Campo({110, 6, 40, 5}, f.Campo("TELEFONE"), {}, Esquerda, "Telefone: #");
    gc.Campo({150, 6, 40, 5}, f.Campo("EMAIL"), {}, Esquerda, "Email: #");
    gc.Campo({0, 11, 110, 5}, f.Campo("CONTATO"), {}, Esquerda, "Contato: #");
    gc.Campo({110, 11, 40, 5}, f.Campo("TELCONTATO"), {}, Esquerda, "Telefone: #");
    gc.Campo({150, 11, 40, 5}, f.Campo("EMAILCONTATO"), {}, Esquerda, "Email: #");
    const auto q = TReportFormat::Numero(3);
    Colunas(s, f, {{"Grupo", "GRUPO", 26, {}, Esquerda},
                   {"CÓD.PROD", "CODPROD", 15, {}, Direita},
                   {"DESCRIÇÃO DO PRODUTO", "PRODUTO", 45, {}, Esquerda},
                   {"CUSTO", "CUSTO", 15, TReportFormat::Numero(2), Direita},
                   {"ESTOQUE", "ESTOQUE", 15, q, Direita},
                   {"MAXIMO", "MAXIMO", 15, q, Direita},
                   {"IDEAL", "IDEAL", 14, q, Direita},
                   {"MINIMO", "MINIMO", 14, q, Direita},
                   {"COMPRAR", "QTDCOMPRA", 15, q, Direita},
                   {"TOTAL", "AGASTAR", 16, TReportFormat::Numero(2), Direita}});
    auto& fornecedor = s.Total(f.Campo("AGASTAR"), 0);
    // The same field is summed twice: per supplier for the group footer, and over the whole
    // section for the final line, which uses the currency format.
    auto& geral = s.Total(f.Campo("AGASTAR"));
    Negrito(g.Rodape(7).Campo({0, 1, LarguraA4, 5}, fornecedor.CampoSoma(), TReportFormat::Numero(2), Direita,
                              "Total a gastar com o fornecedor: #"));
    Negrito(s.Rodape(8).Campo({0, 2, LarguraA4, 5}, geral.CampoSoma(), TReportFormat::Moeda(), Direita, "Total a gastar: #"));
}

void Tfrel::MontaComGarcon() {
    auto& s = Lista(relComGarcon, "COMISSÃO DOS GARÇONS", lblPeriodoComGarcon, fComGarcon_, &qconsComGarcon,
                    "qconsComGarcon");
    auto& f = fComGarcon_;
    Colunas(s, f, {{"CÓD.GARÇON", "CODGARCON", 25, {}, Esquerda},
                   {"GARÇON", "GARCON", 55, {}, Esquerda},
                   {"VALOR DAS VENDAS", "VALOR", 35, TReportFormat::Numero(2), Direita},
                   {"% DA COMISSÃO", "COMISSAO", 35, TReportFormat::Numero(2).Sufixo(" %"), Direita},
                   {"VALOR DA COMISSÃO", "VCOMISSAO", 40, TReportFormat::Numero(2), Direita}});
    // Both sums run over the whole section and print once, in the section footer.
    auto& comissao = s.Total(f.Campo("VCOMISSAO"));
    auto& vendas = s.Total(f.Campo("VALOR"));
    auto& r = s.Rodape(12);
    Negrito(r.Campo({0, 1, LarguraA4, 5}, comissao.CampoSoma(), TReportFormat::Numero(2), Direita, "Total da Comissão: #"));
    Negrito(r.Campo({0, 6, LarguraA4, 5}, vendas.CampoSoma(), TReportFormat::Numero(2), Direita, "Total das Vendas: #"));
}

void Tfrel::MontaListaProd() {
    auto& s = Lista(relListaProd, "LISTAGEM DE PRODUTOS", lblPeriodoListaProd, fProdutos_, &qProdutos, "qProdutos");
    auto& f = fProdutos_;
    auto& g = s.Grupo(f.Campo("GRUPO"));
    auto& gc = g.Cabecalho(6);
    Negrito(gc.Campo({0, 0.5, 30, 5}, f.Campo("GRUPO"), {}, Esquerda, "Grupo: #"));
    // Runs one BuscaCampo on DM->Banco for each printed group header, taking nome from grupos
    // where codigo equals the row's GRUPO.
    Negrito(gc.Campo({30, 0.5, 160, 5}, Texto([&f] {
        return BuscaCampo(DM->Banco, "grupos", "codigo", f.Valor("GRUPO").AsString(), "nome", "I");
    })));
    const auto q = TReportFormat::Numero(3);
    Colunas(s, f, {{"Código", "CODIGO", 15, {}, Esquerda},
                   {"Cód. Barras", "BARRAS", 25, {}, Esquerda},
                   {"Descrição do Produto", "NOME", 60, {}, Esquerda},
                   {"Custo", "CUSTO", 15, TReportFormat::Numero(2), Direita},
                   {"Venda", "VENDA", 15, TReportFormat::Numero(2), Direita},
                   {"Estoque", "ESTOQUE", 15, q, Direita},
                   {"Máximo", "MAXIMO", 15, q, Direita},
                   {"Ideal", "IDEAL", 15, q, Direita},
                   {"Mínimo", "MINIMO", 15, q, Direita}});
    // A total with no field is used only for its row count, printed as Listados.
    auto& listados = s.Total({});
    Negrito(s.Rodape(8).Campo({0, 2, LarguraA4, 5}, listados.CampoContagem(), {}, Esquerda, "Listados: #"));
}

void Tfrel::MontaVendasLucro() {
    auto& s = Lista(relVendasLucro, "VENDAS NO PERÍODO", lblPeriodoVendasLucro, fVendasLucro_, &vendasLucro_,
                    "qrelVendasLucro");
    auto& f = fVendasLucro_;
    // Wraps the AntesPreparar that Lista installed. vlucro is reset before the binding and
    // reopening, and each printed row then adds its LUCRO. Without the reset, a second print would
    // add on top of the first.
    auto antes = relVendasLucro.AntesPreparar;
    relVendasLucro.AntesPreparar = [this, antes] {
        vlucro = Currency();
        antes();
    };
    s.AoImprimirLinha = [this, &f] { vlucro += f.Valor("LUCRO").AsCurrency(); };
    const auto v = TReportFormat::Numero(2);
    Colunas(s, f, {{"Código", "CODPROD", 14, {}, Esquerda},
                   {"Cód. Barras", "BARRAS", 24, {}, Esquerda},
                   {"Descrição do Produto", "PRODUTOS", 47, {}, Esquerda},
                   {"Custo", "CUSTO", 15, v, Direita},
                   {"Qtde", "QTDE", 15, TReportFormat::Numero(3), Direita},
                   {"Custo Total", "CUSTOMEDIO", 19, v, Direita},
                   {"Preço Médio", "VENDAMEDIO", 18, v, Direita},
                   {"Total Médio", "TOTALVENDA", 19, v, Direita},
                   {"Lucro", "LUCRO", 19, v, Direita}});
    auto& listados = s.Total({});
    auto& custo = s.Total(f.Campo("CUSTOMEDIO"));
    auto& venda = s.Total(f.Campo("TOTALVENDA"));
    auto& lucro = s.Total(f.Campo("LUCRO"));
    // The three sums sit under the Custo Total, Total Médio and Lucro columns, which start at 115,
    // 152 and 171.
    auto& r = s.Rodape(8);
    Negrito(r.Campo({0, 2, 60, 5}, listados.CampoContagem(), {}, Esquerda, "Listados: #"));
    Negrito(r.Campo({114, 2, 19, 5}, custo.CampoSoma(), v, Direita));
    Negrito(r.Campo({151, 2, 19, 5}, venda.CampoSoma(), v, Direita));
    Negrito(r.Campo({170, 2, 20, 5}, lucro.CampoSoma(), v, Direita));
}

// Not built through Lista. The item source is bound at each print, and the header source was bound
// once in the constructor. Queries open as configuration, header, then items, and close in reverse
// order.
void Tfrel::MontaEstoque() {
    TReport& r = relEstoque;
    r.NomeDocumento = "Inventário de Estoque";
    Titulo(r, [this] { return lblTituloRelEstoque; }, kSemPeriodo);
    r.AntesPreparar = [this] {
        fItRelEstoque_.Liga(itRelEstoque_);
        Reabre(rel_.DMPrincipal().qConfig);
        Reabre(rel_.qRelEstoque);
        Reabre(rel_.qItRelEstoque);
    };
    r.DepoisPreparar = [this] {
        rel_.qItRelEstoque.Close();
        rel_.qRelEstoque.Close();
        rel_.DMPrincipal().qConfig.Close();
    };
    // This title band prints once, below the page header that Titulo adds.
    auto& cab = r.Titulo(12);
    auto& e = fRelEstoque_;
    cab.Campo({0, 1, 40, 5}, e.Campo("CAIXA"), {}, Esquerda, "Caixa Nº: #");
    cab.Campo({40, 1, 60, 5}, Texto([&e] {
                  return "Abertura: " + e.Valor("DATAABERTURA").AsString() + " " + e.Valor("HORAABERTURA").AsString();
              }));
    cab.Campo({100, 1, 60, 5}, Texto([&e] {
                  return "Fechamento: " + e.Valor("DATAFECHAMENTO").AsString() + " " +
                         e.Valor("HORAFECHAMENTO").AsString();
              }));
    cab.Campo({0, 6, 100, 5}, e.Campo("LOGIN"), {}, Esquerda, "Usuário: #");

    auto& f = fItRelEstoque_;
    auto& s = r.Secao(&f);
    Negrito(s.Grupo(f.Campo("GRUPO")).Cabecalho(6).Campo({0, 0.5, LarguraA4, 5}, f.Campo("GRUPO")));
    const auto q = TReportFormat::Numero(3);
    Colunas(s, f, {{"Código", "CODPROD", 20, {}, Esquerda},
                   {"Descrição do Produto", "PRODUTO", 80, {}, Esquerda},
                   {"Estoque Inicial", "INICIAL", 30, q, Direita},
                   {"Vendido", "VENDAS", 30, q, Direita},
                   {"Estoque Final", "FINAL", 30, q, Direita}});
    // Sold rows: the sold quantity in red and the final stock in blue.
    const auto& campos = s.Detalhes()[0]->Elementos();
    // Colunas adds the detail fields in column order, so index 3 is VENDAS and index 4 is FINAL.
    // The indices must change if the columns are reordered.
    auto* vendido = static_cast<TReportText*>(campos[3].get());
    auto* final = static_cast<TReportText*>(campos[4].get());
    // Runs per row and always assigns a colour, so a row with nothing sold (VENDAS not above zero)
    // goes back to black instead of keeping the previous row's colour.
    vendido->AntesImprimir = [&f](TReportText& t) {
        t.Cor = f.Valor("VENDAS").AsCurrency() > Currency() ? QColor(Qt::red) : QColor(Qt::black);
    };
    final->AntesImprimir = [&f](TReportText& t) {
        t.Cor = f.Valor("VENDAS").AsCurrency() > Currency() ? QColor(Qt::blue) : QColor(Qt::black);
    };
}
