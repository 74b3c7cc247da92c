/*
 * Builds the reports' data module. The constructor gives every query the main module's connection,
 * sets each query's SQL and master link, and lays out the register report and the sales-and-profit
 * report. It then publishes the module through the global dmrel. The register summaries follow
 * qcaixa through :codigo, except qcxAbatimentos, which the report's AntesPreparar opens from
 * qcaixa's code and DepoisPreparar closes. The layout lambdas hold the module, its sources and its
 * section totals by reference, so every value is read from the current rows while a report
 * prepares, not when the layout is built.
 */
#include "pos/relatorios/udmrel.h"

#include "platform/FormatBR.h"
#include "pos/relatorios/uRelComum.h"

using namespace RelComum;

// Null until a module finishes its constructor, and null again once that module is destroyed.
Tdmrel* dmrel = nullptr;

namespace {

bool EhDinheiro(TDbRecordSet& recebimentos) {
    std::string forma = recebimentos.FieldByName("FORMAPAGTO").AsString();
    // Only trailing spaces go, so "DINHEIRO   " matches but a lower-case name does not. An
    // all-blank name gives npos, and npos + 1 wraps to 0, which empties the string.
    forma.erase(forma.find_last_not_of(' ') + 1);
    return forma == "DINHEIRO";
}

} // namespace

Tdmrel::Tdmrel(TDM& dm)
    : qpedido(dm.Banco), qitenspedido(dm.Banco), qpagamentos(dm.Banco), qPedidosPreRecibo(dm.Banco),
      qPreRecibo(dm.Banco), qResCli(dm.Banco), qResCliItens(dm.Banco), qcaixa(dm.Banco), qcxGarcon(dm.Banco),
      qcxServicos(dm.Banco), qcxCouvert(dm.Banco), qcxProdutos(dm.Banco), qcxPerdas(dm.Banco),
      qcxCancelamentos(dm.Banco), qcxAbatimentos(dm.Banco), qcxRecebimentos(dm.Banco), qcxTroco(dm.Banco),
      qcxSangria(dm.Banco), qcxRecUsuario(dm.Banco), qcxFaturamento(dm.Banco), qcxExcluidas(dm.Banco),
      qRelEstoque(dm.Banco), qItRelEstoque(dm.Banco), qrelVendasLucro(dm.Banco), qrelSumarioVendas(dm.Banco),
      relCaixa(Fonte()), frxRelVendasLucro(Fonte()), dm_(dm), fConfig_(dm.qConfig), fcaixa_(qcaixa),
      fcxGarcon_(qcxGarcon), fcxServicos_(qcxServicos), fcxCouvert_(qcxCouvert), fcxProdutos_(qcxProdutos),
      fcxPerdas_(qcxPerdas), fcxCancelamentos_(qcxCancelamentos), fcxAbatimentos_(qcxAbatimentos),
      fcxRecebimentos_(qcxRecebimentos), fcxTroco_(qcxTroco), fcxSangria_(qcxSangria), fcxRecUsuario_(qcxRecUsuario),
      fcxExcluidas_(qcxExcluidas), frelVendasLucro_(qrelVendasLucro), frelSumarioVendas_(qrelSumarioVendas) {
    LigaConsultas();
    MontaRelCaixa();
    MontaRelVendasLucro();
    // The global is set last, so it never points at a module whose layouts are half built.
    dmrel = this;
}

Tdmrel::~Tdmrel() {
    // The global is cleared only while it refers to this instance, so destroying an older module
    // leaves a newer one reachable.
    if (dmrel == this) dmrel = nullptr;
}

void Tdmrel::LigaConsultas() {
    // qpedido is the master of the order's lines and payments. Both detail queries take :codigo
    // from its row, so they follow whichever order qpedido is opened on.
    qpedido.SetSQL("select * from pedido where codigo = :codigo");
    qitenspedido.SetSQL(
        "select pr.cupom, i.quantidade, i.ptotal from itenspedido i left join produtos pr on pr.codigo = i.produto "
        "where i.pedido = :codigo order by i.codigo");
    qitenspedido.SetMaster(&qpedido);
    qpagamentos.SetSQL(
        "select f.descricao, pc.valor, f.tipo from pagcaixa pc left join formapagto f on f.codigo = pc.forma "
        "where pc.pedido = :codigo");
    qpagamentos.SetMaster(&qpedido);

    qPedidosPreRecibo.SetSQL(
        "select cliente, nome, foto, total, consumo, servico, vlcouvert, qpessoas, prefechamento "
        "from pedidos_abertos where cliente = :codigo");
    // These are the tab's open lines, taken from pedidotemp under qPedidosPreRecibo's row. The
    // first 1 ... order by c.tipo subselect names the client by the lowest type sharing the code.
    qPreRecibo.SetSQL(
        "select pt.codigo, pt.produto as codprod, pr.nome as produto, pt.cliente, "
        "(select first 1 c.nome from clientes c where c.codigo = pt.cliente order by c.tipo) as nomecliente, "
        "g.nome as garcon, a.descricao as acabamento, pt.quantidade, pt.punitario, pt.ptotal, pt.obs "
        "from pedidotemp pt left join produtos pr on pr.codigo = pt.produto "
        "left join garcon g on g.codigo = pt.garcon left join acabamento a on a.codigo = pt.acabamento "
        "where pt.cliente = :cliente order by pt.codigo");
    qPreRecibo.SetMaster(&qPedidosPreRecibo);

    // A client code is counted within its type: the first type's client names the order.
    qResCli.SetSQL(
        "select p.cliente as codcli, c.nome, c.telefones, c.cpfcnpj, cx.codigo as cxcodigo, cx.dataabertura, "
        "cx.horaabertura, cx.datafechamento, cx.horafechamento, p.codigo as codped, p.data as dataped, p.total, "
        "p.descperc, p.desconto, p.apagar, p.pago, p.troco, p.servico, p.couvert, p.pessoas "
        "from pedido p join caixa cx on cx.codigo = p.caixa "
        "left join clientes c on c.codigo = p.cliente "
        "and c.tipo = (select min(c2.tipo) from clientes c2 where c2.codigo = p.cliente) "
        "where p.caixa = :codcaixa and p.cliente = :codcli order by p.codigo");
    // This query follows qResCli and takes :codped from each order row, giving one list of lines
    // per order of that client in that register.
    qResCliItens.SetSQL(
        "select i.produto as codprod, pr.nome as produto, i.punitario, i.quantidade, i.ptotal "
        "from itenspedido i left join produtos pr on pr.codigo = i.produto where i.pedido = :codped "
        "order by i.codigo");
    qResCliItens.SetMaster(&qResCli);

    // The caller sets :codigo and opens qcaixa. Every summary in the table below reads its
    // parameter from qcaixa's row.
    qcaixa.SetSQL(
        "select c.*, u.login as Usuario from caixa c left join usuarios u on (c.operador = u.codigo) "
        "where c.codigo = :codigo");
    // qcxTroco sums the change of every order of the register. qcxSangria builds a single row from
    // rdb$database with entries, withdrawals and bills paid from the register, and coalesce turns
    // each one with no rows into 0.
    const std::pair<TDbQuery*, const char*> resumos[] = {
        {&qcxGarcon, "select * from relcaixagarcon(:codigo)"},
        {&qcxServicos, "Select * from relservico(:codigo)"},
        {&qcxCouvert, "select * from relcouvert(:codigo)"},
        {&qcxProdutos, "select * from relcaixaprod(:codigo)"},
        {&qcxPerdas, "select * from relcaixaperdas(:codigo)"},
        {&qcxCancelamentos, "select * from relcaixacanc(:codigo)"},
        {&qcxRecebimentos, "select * from relcaixaforma(:codigo) where tipo = 0"},
        {&qcxTroco, "select sum(p.troco)as troco from pedido p where p.caixa = :codigo"},
        {&qcxSangria,
         "select (select coalesce(sum(s.valor), 0) from sangria s where s.caixa = :codigo and s.tipo = 'E') "
         "as entrada, (select coalesce(sum(s.valor), 0) from sangria s where s.caixa = :codigo and s.tipo = 'S') "
         "as saida, (select coalesce(sum(a.pago), 0) from apagar a where a.codcaixa = :codigo and a.caixa = 'S') "
         "as contas from rdb$database"},
        {&qcxRecUsuario, "select * from relcaixausuario(:codigo) order by usuario, tipo"},
        {&qcxFaturamento, "select * from graf_faturamento(:codigo)"},
        {&qcxExcluidas, "select * from relcaixaexcluidas(:codigo)"},
    };
    // Each summary gets its SQL and qcaixa as master, so it reopens for whichever register qcaixa
    // holds.
    for (auto [q, sql] : resumos) {
        q->SetSQL(sql);
        q->SetMaster(&qcaixa);
    }
    // This query has no master. AntesPreparar sets its :codigo and opens it, and DepoisPreparar
    // closes it. tipo = 1 keeps the discount forms, while qcxRecebimentos keeps tipo = 0.
    qcxAbatimentos.SetSQL("select * from relcaixaforma(:codigo) where tipo = 1");

    // Ordered by re.codigo with first 1, this takes the register's earliest stock-report row.
    qRelEstoque.SetSQL(
        "select first 1 re.caixa, cx.dataabertura, cx.horaabertura, cx.datafechamento, cx.horafechamento, u.login "
        "from rel_estoque re left join caixa cx on cx.codigo = re.caixa "
        "left join usuarios u on u.codigo = re.usuario where re.caixa = :codcaixa order by re.codigo");

    // What was sold is what the lines charged (complements and discounts
    // included), as the register's closing adds it up.
    qrelVendasLucro.SetSQL(
        "select i.produto as codprod, pr.barras, pr.nome as produtos, pr.custo, "
        "cast(sum(i.quantidade) as numeric(15,3)) as qtde, "
        "cast(sum(i.quantidade) * coalesce(pr.custo, 0) as numeric(15,2)) as customedio, "
        "cast(sum(i.ptotal) / nullif(sum(i.quantidade), 0) as numeric(15,2)) as vendamedio, "
        "cast(sum(i.ptotal) as numeric(15,2)) as totalvenda, "
        "cast(sum(i.ptotal) as numeric(15,2)) "
        "- cast(sum(i.quantidade) * coalesce(pr.custo, 0) as numeric(15,2)) as lucro "
        "from itenspedido i left join produtos pr on pr.codigo = i.produto "
        "where i.data >= :dataini and i.data <= :datafim "
        "group by i.produto, pr.barras, pr.nome, pr.custo order by pr.nome");
    qrelSumarioVendas.SetSQL("select * from sumario_vendas(:dataini,:datafim)");
}

namespace {

// Column positions in these layouts add up to it: 110 + 35 + 45 = 190.
constexpr double L = 190;  // printable width of the A4 reports

// "Cód - Descrição", "Quantidade", value heading; a row per product and the
// footer "TOTAL => " with the sum.
TReportTotal& ResumoProdutos(TReport& r, TRelFonte& fonte, const std::string& titulo, const std::string& coluna) {
    // The source must have CODPROD, PRODUTO, QUANT and TOTAL. The returned total lets later bands
    // reuse the section's sum of TOTAL.
    auto& s = r.Secao(&fonte);
    auto& cab = s.CabecalhoColunas(12);
    cab.Texto({0, 0, L, 6}, titulo).Fonte = Fonte(10, true);
    cab.Texto({0, 6, 110, 6}, "Cód - Descrição").Fonte = Fonte(9, true);
    cab.Texto({110, 6, 35, 6}, "Quantidade", Direita).Fonte = Fonte(9, true);
    cab.Texto({145, 6, 45, 6}, coluna, Direita).Fonte = Fonte(9, true);
    auto& d = s.Detalhe(5);
    // The lambda keeps a reference to fonte, so the source must live as long as the report. The
    // callers pass module members.
    d.Campo({0, 0, 110, 5}, Texto([&fonte] {
                return fonte.Valor("CODPROD").AsString() + " - " + fonte.Valor("PRODUTO").AsString();
            }));
    d.Campo({110, 0, 35, 5}, fonte.Campo("QUANT"), TReportFormat::Numero(3), Direita);
    d.Campo({145, 0, 45, 5}, fonte.Campo("TOTAL"), TReportFormat::Numero(2), Direita);
    auto& total = s.Total(fonte.Campo("TOTAL"));
    // The # in the mask is replaced by the formatted sum.
    s.Rodape(7).Campo({90, 0, 100, 6}, total.CampoSoma(), TReportFormat::Numero(2), Direita, "TOTAL => #").Fonte =
        Fonte(9, true);
    return total;
}

// A line "texto" followed by a value, right-aligned in the summary column.
TReportText& Linha(TReportBand& b, double y, const std::string& texto, std::function<TReportValue()> valor) {
    // The label takes the first 140 units and the value the last 50, so figures from different
    // bands line up in one column. The value field is returned so callers can change its format or
    // font.
    b.Texto({0, y, 140, 5}, texto);
    return b.Campo({140, y, 50, 5}, std::move(valor), TReportFormat::Numero(2), Direita);
}

} // namespace

void Tdmrel::MontaRelCaixa() {
    TReport& r = relCaixa;
    r.NomeDocumento = "Relatório do Caixa";
    r.Pagina.Altura = 500;
    // Runs before each preparation, so the discount query follows the register qcaixa holds at
    // print time.
    r.AntesPreparar = [this] {
        // The spreadsheet's sheet is named after the register.
        relCaixa.NomeFolha = qcaixa.Active() && !qcaixa.IsEmpty() ? "Caixa " + qcaixa.FieldByName("CODIGO").AsString()
                                                                   : std::string();
        // A closed qcaixa gives an empty parameter instead of a previous register's code.
        qcxAbatimentos.ParamByName("codigo") = qcaixa.Active() ? qcaixa.FieldByName("CODIGO").Value() : TDbValue();
        Reabre(qcxAbatimentos);
    };
    r.DepoisPreparar = [this] { qcxAbatimentos.Close(); };

    // 1. Header.
    auto& t = r.Titulo(34);
    // CODIGO replaces #: register 42 prints "Relatório do Caixa ( 42 )".
    t.Campo({0, 0, L, 8}, fcaixa_.Campo("CODIGO"), {}, Centro, "Relatório do Caixa ( # )").Fonte = Fonte(14, true);
    // The date and the hour come from separate columns and are joined as text through the source's
    // conversion.
    t.Campo({0, 10, L, 5}, Texto([this] {
                return "Abertura: " + fcaixa_.Valor("DATAABERTURA").AsString() + " - " +
                       fcaixa_.Valor("HORAABERTURA").AsString();
            }));
    t.Campo({0, 15, L, 5}, Texto([this] {
                return "Fechamento: " + fcaixa_.Valor("DATAFECHAMENTO").AsString() + " - " +
                       fcaixa_.Valor("HORAFECHAMENTO").AsString();
            }));
    t.Campo({0, 20, L, 5}, fcaixa_.Campo("SUPRIMENTO"), TReportFormat::Numero(2), Esquerda, "Suprimento: #");
    t.Campo({0, 25, L, 5}, fcaixa_.Campo("USUARIO"), {}, Esquerda, "Usuário: #");
    t.Linha({0, 32, L, 0});

    // 2. Waiters, with their chart.
    auto& g = r.Secao(&fcxGarcon_);
    auto& gc = g.CabecalhoColunas(12);
    gc.Texto({0, 0, L, 6}, "Resumo dos Garçons").Fonte = Fonte(10, true);
    gc.Texto({0, 6, 90, 6}, "Garçon").Fonte = Fonte(9, true);
    gc.Texto({90, 6, 35, 6}, "Vendido", Direita).Fonte = Fonte(9, true);
    gc.Texto({125, 6, 30, 6}, "% Comissão", Direita).Fonte = Fonte(9, true);
    gc.Texto({155, 6, 35, 6}, "$ Comissão", Direita).Fonte = Fonte(9, true);
    auto& gd = g.Detalhe(5);
    gd.Campo({0, 0, 90, 5}, Texto([this] {
                 return fcxGarcon_.Valor("CODGARCON").AsString() + "-" + fcxGarcon_.Valor("GARCON").AsString();
             }));
    gd.Campo({90, 0, 35, 5}, fcxGarcon_.Campo("VALOR"), TReportFormat::Numero(2), Direita);
    gd.Campo({125, 0, 30, 5}, fcxGarcon_.Campo("COMISSAO"), TReportFormat::Numero(2).Sufixo("%"), Direita);
    gd.Campo({155, 0, 35, 5}, fcxGarcon_.Campo("VCOMISSAO"), TReportFormat::Numero(2), Direita);
    auto& gg = g.Rodape(42);
    // The chart walks qcxGarcon directly, one bar per waiter with the value read by Valor, and
    // leaves the cursor at Eof.
    gg.Grafico({0, 2, L, 38}).Dados = [this] {
        TReportBarChart::TDados d;
        for (qcxGarcon.First(); !qcxGarcon.Eof(); qcxGarcon.Next())
            d.emplace_back(qcxGarcon.FieldByName("GARCON").AsString(), Valor(qcxGarcon, "VALOR"));
        return d;
    };

    // 3. Service and 4. couvert.
    auto& sv = r.Secao().Detalhe(48);
    // A register without service or couvert shows them as zero, not blank.
    auto zero = [](TDbRecordSet& q, const char* campo) {
        // The query is captured by reference, so each call reads its current row at that moment.
        return [&q, campo] { return TReportValue(Valor(q, campo)); };
    };
    auto quantos = [](TDbRecordSet& q) {
        // QUANT is read as a whole count and falls back to 0 under the same conditions as Valor.
        return [&q] { return TReportValue(q.Active() && !q.Eof() ? q.FieldByName("QUANT").AsInteger() : 0); };
    };
    // Setting Inteiro replaces the 2-place format that Linha gave.
    Linha(sv, 0, "Atendimentos -> ", quantos(qcxServicos)).Formato = TReportFormat::Inteiro();
    // Built without Linha because the label is computed and carries the register's service
    // percentage.
    sv.Campo({0, 5, 140, 5}, Texto([this] {
                 return "(+) Total em Serviços (" + FormatBR::Numero(Valor(qcxServicos, "PERCENTUAL")) + ")% -> ";
             }));
    sv.Campo({140, 5, 50, 5}, zero(qcxServicos, "VALORSERVICO"), TReportFormat::Numero(2), Direita);
    Linha(sv, 10, "(-) Quebra de Serviço -> ", zero(qcxServicos, "QUEBRA"));
    Linha(sv, 15, "Realizado -> ", zero(qcxServicos, "REALIZADO"));
    sv.Texto({0, 22, L, 6}, "Resumo dos Couvert").Fonte = Fonte(10, true);
    Linha(sv, 28, "Quantidade de Pessoas -> ", quantos(qcxCouvert)).Formato = TReportFormat::Inteiro();
    Linha(sv, 33, "(+)Total do Couvert -> ", zero(qcxCouvert, "VALOR"));
    Linha(sv, 38, "(-)Quebras/Couvert -> ", zero(qcxCouvert, "QUEBRA"));
    Linha(sv, 43, "(=)Total Apurado -> ", zero(qcxCouvert, "TOTAL"));

    // 5. Products and the closing figures.
    auto& produtos = ResumoProdutos(r, fcxProdutos_, "Resumo dos Produtos", "$ Vendido");
    // Soma adds TOTAL over every couvert row and leaves the cursor at Eof, while the couvert lines
    // above read only the current row.
    auto couvert = [this] { return Soma(qcxCouvert, "TOTAL"); };
    auto& f = r.Secao().Detalhe(28);
    f.Texto({0, 0, L, 6}, "************* FECHAMENTO *************", Centro).Fonte = Fonte(10, true);
    // This is the products section's running sum of TOTAL.
    Linha(f, 6, "(+) Vendas ==> ", produtos.CampoSoma());
    Linha(f, 11, "(+) Serviços ==> ", zero(qcxServicos, "VALORSERVICO"));
    Linha(f, 16, "(+) Couvert ==> ", [couvert] { return TReportValue(couvert()); });
    // The sum of products, service and couvert, for example 1000 + 100 + 50 = 1150.
    Linha(f, 21, "(=) Total ==> ", [this, &produtos, couvert] {
        return TReportValue(produtos.Soma() + Valor(qcxServicos, "VALORSERVICO") + couvert());
    }).Fonte = Fonte(9, true);

    // 6. Losses and cancellations.
    ResumoProdutos(r, fcxPerdas_, "Resumo das Perdas", "$ Perdido");
    ResumoProdutos(r, fcxCancelamentos_, "Resumo dos Cancelamentos", "$ Cancelado");

    // 6a. Sales deleted from the register: none of them is in the figures
    // above or below; each with when, by whom, its change and its amount.
    auto& ex = r.Secao(&fcxExcluidas_);
    auto& exc = ex.CabecalhoColunas(12);
    exc.Texto({0, 0, L, 6}, "Vendas Excluídas (fora dos totais)").Fonte = Fonte(10, true);
    exc.Texto({0, 6, 25, 6}, "Pedido").Fonte = Fonte(9, true);
    exc.Texto({25, 6, 45, 6}, "Excluída em").Fonte = Fonte(9, true);
    exc.Texto({70, 6, 45, 6}, "Usuário").Fonte = Fonte(9, true);
    exc.Texto({115, 6, 35, 6}, "Troco", Direita).Fonte = Fonte(9, true);
    exc.Texto({150, 6, 40, 6}, "Valor", Direita).Fonte = Fonte(9, true);
    auto& exd = ex.Detalhe(5);
    exd.Campo({0, 0, 25, 5}, fcxExcluidas_.Campo("PEDIDO"), TReportFormat::Inteiro());
    // Formatted straight from qcxExcluidas through FormatBR, with DATAEXC giving the date and
    // HORAEXC the hour.
    exd.Campo({25, 0, 45, 5}, Texto([this] {
                  return FormatBR::Data(qcxExcluidas.FieldByName("DATAEXC").AsDateTime()) + " " +
                         FormatBR::Hora(qcxExcluidas.FieldByName("HORAEXC").AsDateTime());
              }));
    exd.Campo({70, 0, 45, 5}, fcxExcluidas_.Campo("RESPONSAVEL"));
    exd.Campo({115, 0, 35, 5}, fcxExcluidas_.Campo("TROCO"), TReportFormat::Numero(2), Direita);
    exd.Campo({150, 0, 40, 5}, fcxExcluidas_.Campo("APAGAR"), TReportFormat::Numero(2), Direita);
    // This total is read only by this footer, which keeps deleted sales out of the other figures.
    ex.Rodape(7).Campo({90, 0, 100, 6}, ex.Total(fcxExcluidas_.Campo("APAGAR")).CampoSoma(), TReportFormat::Numero(2),
                       Direita, "TOTAL EXCLUÍDO => #").Fonte = Fonte(9, true);

    // 7. Discount forms.
    auto& ab = r.Secao(&fcxAbatimentos_);
    ab.CabecalhoColunas(7).Texto({0, 0, L, 6}, "(-) Abatimentos").Fonte = Fonte(10, true);
    auto& ad = ab.Detalhe(5);
    ad.Campo({0, 0, 140, 5}, fcxAbatimentos_.Campo("FORMAPAGTO"), {}, Esquerda, "# -> ");
    ad.Campo({140, 0, 50, 5}, fcxAbatimentos_.Campo("VALOR"), TReportFormat::Numero(2), Direita);
    // This section has no footer. Its total is held for the A Receber line at the end.
    auto& abatimentos = ab.Total(fcxAbatimentos_.Campo("VALOR"));

    // 8. Payment forms; the cash form shows what stayed after the change.
    auto troco = [this] { return Valor(qcxTroco, "TROCO"); };
    auto recebido = [this, troco] {
        Currency v = Valor(qcxRecebimentos, "VALOR");
        // Cash of 500 with 30 of change shows 470. Other forms show their value unchanged.
        return EhDinheiro(qcxRecebimentos) ? v - troco() : v;
    };
    auto& rc = r.Secao(&fcxRecebimentos_);
    rc.CabecalhoColunas(7).Texto({0, 0, L, 6}, "(+) Recebimentos").Fonte = Fonte(10, true);
    auto& rd = rc.Detalhe(5);
    rd.Campo({0, 0, 140, 5}, fcxRecebimentos_.Campo("FORMAPAGTO"), {}, Esquerda, "# -> ");
    rd.Campo({140, 0, 50, 5}, [recebido] { return TReportValue(recebido()); }, TReportFormat::Numero(2), Direita);
    // The section total sums the raw VALOR, change included. liquido takes the change off once:
    // 500 cash + 200 card - 30 = 670.
    auto& recebimentos = rc.Total(fcxRecebimentos_.Campo("VALOR"));
    auto liquido = [&recebimentos, troco] { return recebimentos.Soma() - troco(); };
    auto& rr = rc.Rodape(74);
    rr.Campo({140, 0, 50, 5}, [liquido] { return TReportValue(liquido()); }, TReportFormat::Numero(2), Direita)
        .Fonte = Fonte(9, true);
    Linha(rr, 6, "(+) Suprimento => ", fcaixa_.Campo("SUPRIMENTO"));
    Linha(rr, 11, "(+) Entradas => ", fcxSangria_.Campo("ENTRADA"));
    Linha(rr, 16, "(-) Sangria => ", fcxSangria_.Campo("SAIDA"));
    Linha(rr, 21, "(-) Contas a Pagar => ", fcxSangria_.Campo("CONTAS"));
    // liquido plus entries, minus withdrawals and bills paid: 670 + 100 - 50 - 20 = 700.
    Linha(rr, 27, "(=) TOTAL EM CAIXA ==> ", [this, liquido] {
        return TReportValue(liquido() + Valor(qcxSangria, "ENTRADA") - Valor(qcxSangria, "SAIDA") -
                            Valor(qcxSangria, "CONTAS"));
    }).Fonte = Fonte(9, true);
    // The bars repeat the detail values, with cash net of change, and the cursor ends at Eof.
    rr.Grafico({0, 34, L, 38}).Dados = [this, troco] {
        TReportBarChart::TDados d;
        for (qcxRecebimentos.First(); !qcxRecebimentos.Eof(); qcxRecebimentos.Next()) {
            Currency v = Valor(qcxRecebimentos, "VALOR");
            d.emplace_back(qcxRecebimentos.FieldByName("FORMAPAGTO").AsString(),
                           EhDinheiro(qcxRecebimentos) ? v - troco() : v);
        }
        return d;
    };

    // 9. Per user, entries and exits.
    auto& u = r.Secao(&fcxRecUsuario_);
    u.CabecalhoColunas(7).Texto({0, 0, L, 6}, "Recebimentos por Usuário").Fonte = Fonte(10, true);
    // Grouping by user and then by type needs the query's order by usuario, tipo, so that each
    // heading appears once per run of rows.
    u.Grupo(fcxRecUsuario_.Campo("USUARIO")).Cabecalho(6).Campo({0, 0, L, 6}, fcxRecUsuario_.Campo("USUARIO")).Fonte =
        Fonte(9, true);
    u.Grupo(fcxRecUsuario_.Campo("TIPO")).Cabecalho(5).Campo({5, 0, L - 5, 5}, Texto([this] {
        // TIPO 0 means entries and anything else means discounts, matching the tipo filters of the
        // receipt and discount queries.
        return fcxRecUsuario_.Valor("TIPO").AsInt64() == 0 ? "(+) Entradas" : "(-) Abatimentos";
    }));
    auto& ud = u.Detalhe(5);
    ud.Campo({10, 0, 130, 5}, fcxRecUsuario_.Campo("FORMA"));
    ud.Campo({140, 0, 50, 5}, fcxRecUsuario_.Campo("VALOR"), TReportFormat::Numero(2), Direita);

    // 10. What the register has to receive.
    auto& ar = r.Resumo(10);
    ar.Linha({0, 1, L, 0});
    // Couvert plus services plus products minus discounts, for example 50 + 100 + 1000 - 20 =
    // 1130. It reads the section totals, so it sits in the summary printed after them.
    Linha(ar, 3, "A Receber ==> ", [this, couvert, &produtos, &abatimentos] {
        return TReportValue(couvert() + Valor(qcxServicos, "VALORSERVICO") + produtos.Soma() - abatimentos.Soma());
    }).Fonte = Fonte(10, true);
}

void Tdmrel::MontaRelVendasLucro() {
    TReport& r = frxRelVendasLucro;
    r.NomeDocumento = "Relatório de Vendas e Lucratividade";
    r.Pagina = TReportPageSetup::A4Paisagem();
    // The width here comes from the landscape page setup, not from the fixed L of the register
    // report.
    const double W = r.LarguraUtil();
    auto& t = r.Titulo(24);
    t.Texto({0, 0, W, 9}, "Relatório de Vendas e Lucratividade", Centro).Fonte = Fonte(14, true);
    t.Campo({0, 10, W, 6}, [] { return TReportValue::Data(Date()); }, TReportFormat::Data(), Esquerda, "Gerado em: #");
    // vperiodo is read when the report prepares, so the caller sets it before printing.
    t.Campo({0, 16, W, 6}, Texto([this] { return vperiodo; }));
    struct Coluna {
        const char* titulo;
        const char* campo;
        double largura;
        TReportFormat formato;
        int alinhamento;
        bool soma = false;  // added up at the end, under the column
    };
    // The widths add up to 277. Only columns with soma set get a footer total, and the unit cost
    // and average price are not summed.
    const Coluna colunas[] = {
        {"Código", "CODPROD", 20, {}, Esquerda},
        {"Cód.Barras", "BARRAS", 32, {}, Esquerda},
        {"Produto", "PRODUTOS", 75, {}, Esquerda},
        {"Custo ", "CUSTO", 22, TReportFormat::Numero(2), Direita},
        {"Qtde", "QTDE", 22, TReportFormat::Numero(3), Direita, true},
        {"Custo Total", "CUSTOMEDIO", 26, TReportFormat::Numero(2), Direita, true},
        {"P. Venda Médio", "VENDAMEDIO", 28, TReportFormat::Numero(2), Direita},
        {"Venda Total ", "TOTALVENDA", 26, TReportFormat::Numero(2), Direita, true},
        {"Lucratividade ", "LUCRO", 26, TReportFormat::Numero(2), Direita, true},
    };
    auto& s = r.Secao(&frelVendasLucro_);
    auto& cab = s.CabecalhoColunas(7);
    auto& d = s.Detalhe(5);
    double x = 0;
    auto& rodape = s.Rodape(8);
    rodape.Linha({0, 0.5, W, 0});
    rodape.Texto({0, 1.5, 60, 6}, "TOTAL").Fonte = Fonte(9, true);
    // Each column places its heading, its detail field and any total at the same x. Qtde, for
    // example, starts at 20 + 32 + 75 + 22 = 149.
    for (const auto& c : colunas) {
        cab.Texto({x, 0, c.largura, 6}, c.titulo, c.alinhamento).Fonte = Fonte(9, true);
        d.Campo({x, 0, c.largura, 5}, frelVendasLucro_.Campo(c.campo), c.formato, c.alinhamento);
        if (c.soma)
            rodape.Campo({x, 1.5, c.largura, 6}, s.Total(frelVendasLucro_.Campo(c.campo)).CampoSoma(), c.formato,
                         c.alinhamento).Fonte = Fonte(9, true);
        x += c.largura;
    }
    cab.Linha({0, 6.5, W, 0});
    // Each row of sumario_vendas has a sign, a form and a value, drawn inside a box from 60 to
    // 180.
    auto& sumario = r.Secao(&frelSumarioVendas_);
    sumario.CabecalhoColunas(4);
    auto& sd = sumario.Detalhe(6);
    sd.Retangulo({60, 0, 120, 6});
    sd.Campo({62, 0, 10, 6}, frelSumarioVendas_.Campo("SINAL"), {}, Centro);
    sd.Campo({74, 0, 60, 6}, frelSumarioVendas_.Campo("FORMAPAGTO"));
    sd.Campo({134, 0, 44, 6}, frelSumarioVendas_.Campo("VALOR"), TReportFormat::Numero(2), Direita);
}
