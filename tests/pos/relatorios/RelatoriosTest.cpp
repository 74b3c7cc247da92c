// The receipt, bill and report layouts rendered from a real database and
// read back from the PDF (texts, totals, pt-BR formats, page sizes), the
// spreadsheet opened back, and the preview and print paths.
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>

#include <set>

#include "platform/Exception.h"
#include "pos/relatorios/uRelFonte.h"
#include "pos/relatorios/urCupom.h"
#include "pos/relatorios/urel.h"
#include "pos/relatorios/urelResumo.h"
#include "tests/platform/ui/ModalDriver.h"
#include "tests/pos/relatorios/RelFixture.h"

namespace {

// Millimetres per 1/96 inch (25,4 mm divided by 96), used to turn band heights into millimetres;
// 20 units come to about 5,29 mm.
constexpr double kUnidade = 25.4 / 96;

TEST_F(RelFixture, ReciboDe80mmComAlturaDoConteudo) {
    TfrCupom cupom(*rel_);
    // Only the parameter is set here. The report opens qpedido itself and closes it again, as the
    // checks at the end of this test show.
    rel_->qpedido.ParamByName("codigo") = 501;
    cupom.Recibo.SalvarPDF(Pdf("recibo"));
    std::string t = Texto(Pdf("recibo"));
    // The totals follow from the fixture: 25,00 + 89,90 = 114,90 consumed, 10% service gives
    // 11,49, two people at a 5,00 couvert give 10,00, and 114,90 + 11,49 + 10,00 = 136,39. The
    // change is 150,00 − 136,39 = 13,61.
    EmOrdem(t, {"Bar do Zé Ltda", "12\\.345\\.678/0001-90", "\\(96\\)3333-4444", "Fechamento Nº 501",
                "Data \\[ 10/03/2024 \\]\\s+Hora \\[ 20:15:30 \\]", "Cartão/Cliente \\[ 15 \\]",
                "Qtd de Pessoas \\[ 2 \\]", "SEM VALOR FISCAL", "Produto\\s+x\\s+Qtd\\s+=\\s+Total",
                "CERVEJA\\s+2,000\\s+25,00", "PICANHA\\s+1,000\\s+89,90", "Consumido ==>\\s+114,90",
                "Abatimentos ==>\\s+0,00", "Valor a Pagar ==>\\s+136,39", "Valor Pago ==>\\s+150,00",
                "TROCO ==>\\s+13,61", "\\(\\+\\) Serviços ==>\\s+11,49", "\\(\\+\\) Couvert ==>\\s+10,00",
                TfrCupom::Rodape});
    auto [w, h] = TamanhoMm(Pdf("recibo"));
    // The receipt page is 80 mm wide.
    EXPECT_NEAR(w, 80, 0.2);
    // Margins 4 + header 44 + columns 6 + two lines + footer 34 + banner 8 + 4.
    EXPECT_NEAR(h, 4 + 44 + 6 + 2 * 4.5 + 34 + 8 + 4, 0.3);
    // Rendering leaves both the order query and the configuration query closed.
    EXPECT_FALSE(rel_->qpedido.Active());
    EXPECT_FALSE(dm_->qConfig.Active());
}

TEST_F(RelFixture, ReciboMostraAbatimentosFixoMesmoComDesconto) {
    TfrCupom cupom(*rel_);
    rel_->qpedido.ParamByName("codigo") = 502;
    cupom.Recibo.SalvarPDF(Pdf("desconto"));
    // The texts as laid out keep their two blanks.
    TReportDocument doc = cupom.Recibo.Preparar();
    std::set<std::string> textos;
    for (const auto& i : doc.Paginas[0].Itens) textos.insert(i.Texto);
    // Order 502 consumed 25,00 and pays 20,00, yet its abatement line still shows 0,00.
    EXPECT_EQ(textos.count("Abatimentos ==>  0,00"), 1u);
    EXPECT_EQ(textos.count("Valor a Pagar ==>  20,00"), 1u);
    EmOrdem(Texto(Pdf("desconto")), {"Fechamento Nº 502", "Consumido ==>\\s+25,00", "Abatimentos ==>\\s+0,00",
                                     "Valor a Pagar ==>\\s+20,00"});
}

TEST_F(RelFixture, PreFechamentoComNotaNaFaixaAlta) {
    TfrCupom cupom(*rel_);
    rel_->qPedidosPreRecibo.ParamByName("codigo") = 20;
    TReportDocument doc = cupom.preRecibo.Preparar();
    std::vector<double> detalhes;
    // Only the detail bands of the first page are collected, one per pedidotemp row of tab 20.
    for (const auto& f : doc.Paginas[0].Faixas)
        if (f.Tipo == TBandKind::Detalhe) detalhes.push_back(f.Altura);
    ASSERT_EQ(detalhes.size(), 2u);
    // 20 units are about 5,29 mm, and the row with a note grows to 35 units, about 9,26 mm.
    EXPECT_NEAR(detalhes[0], 20 * kUnidade, 1e-9);  // no note
    EXPECT_NEAR(detalhes[1], 35 * kUnidade, 1e-9);  // "mal passada"
    EXPECT_FALSE(rel_->qPedidosPreRecibo.Active());

    cupom.preRecibo.SalvarPDF(Pdf("conta"));
    std::string t = Texto(Pdf("conta"));
    // The date pattern accepts any date. The totals are 3 × 12,50 = 37,50, plus 89,90, giving
    // 127,40; adding 10% service of 12,74 and one couvert of 5,00 gives 145,14.
    EmOrdem(t, {"Cartão/Cliente \\[ 20 \\]", "Qtd de Pessoas \\[ 1 \\]", "SEM VALOR FISCAL",
                "\\*\\*\\*\\* PRÉ FECHAMENTO \\*\\*\\*\\*", "Data \\[ \\d\\d/\\d\\d/\\d{4} \\]",
                "Cerveja Long Neck\\s+3,000\\s+37,50", "Picanha na chapa\\s+1,000\\s+89,90", "mal passada",
                "Consumido ==>\\s+127,40", "Valor a Pagar ==>\\s+145,14", "\\(\\+\\) Serviços ==>\\s+12,74",
                "\\(\\+\\) Couvert ==>\\s+5,00"});
    EXPECT_NEAR(TamanhoMm(Pdf("conta")).first, 80, 0.2);
}

TEST_F(RelFixture, ResumoDoCliente) {
    TfrelResumo resumo(*rel_);
    rel_->qResCli.ParamByName("codcaixa") = 7;
    rel_->qResCli.ParamByName("codcli") = 15;
    // Here the test opens qResCli itself before rendering, whereas the receipt's query is opened
    // by the report.
    rel_->qResCli.Open();
    resumo.relResumoCli.SalvarPDF(Pdf("resumo"));
    // The summary totals come from both orders of customer 15 in register 7: 114,90 + 25,00 =
    // 139,90, less 5,00 gives 134,90, and 170,00 − 134,90 = 35,10 change.
    EmOrdem(Texto(Pdf("resumo")),
            {"Resumo do Cliente", "Cliente/Ficha: 15", "Nome: Maria", "Telefones: \\(96\\)99999-0000", "Caixa: 7",
             "Abertura: 10/03/2024\\s+18:00:00", "Fechamento: 11/03/2024\\s+02:00:00", "Pedido: 501",
             "Data: 10/03/2024", "Descrição do Produto\\s+Cód.Produto\\s+P.Unitário\\s+Quantidade\\s+P.Unitário",
             "Cerveja Long Neck\\s+1\\s+12,50\\s+2,000\\s+25,00", "Picanha na chapa\\s+2\\s+89,90\\s+1,000\\s+89,90",
             "Total: 114,90", "Apagar: 136,39", "Troco: 13,61", "Pedido: 502", "Desconto: 5,00",
             "Total Vendido: R\\$ 139,90", "\\(-\\) Descontos: R\\$ 5,00", "A Pagar: R\\$ 134,90",
             "Pago: R\\$ 170,00", "Troco: R\\$ 35,10"});
    auto [w, h] = TamanhoMm(Pdf("resumo"));
    // The customer summary is A4 portrait.
    EXPECT_NEAR(w, 210, 0.2);
    EXPECT_NEAR(h, 297, 0.2);
}

TEST_F(RelFixture, RelatorioDoCaixaA4) {
    rel_->qcaixa.ParamByName("codigo") = 7;
    rel_->qcaixa.Open();
    // Opening qcaixa opens qcxProdutos with it. qcxAbatimentos stays closed both before and after
    // the PDF is written.
    EXPECT_TRUE(rel_->qcxProdutos.Active());
    EXPECT_FALSE(rel_->qcxAbatimentos.Active());
    rel_->relCaixa.SalvarPDF(Pdf("caixa"));
    EXPECT_FALSE(rel_->qcxAbatimentos.Active());
    std::string t = Texto(Pdf("caixa"));
    // Sales are 139,90, and 139,90 + 11,49 + 10,00 = 161,39. The commission is 10% of 139,90,
    // which is 13,99. The DINHEIRO line shows 86,39, which matches 100,00 − 13,61 change, and
    // 70,00 + 86,39 = 156,39.
    EmOrdem(t, {"Relatório do Caixa \\( 7 \\)", "Abertura: 10/03/2024 - 18:00:00", "Fechamento: 11/03/2024 - 02:00:00",
                "Suprimento: 100,00", "Usuário: ana", "Resumo dos Garçons", "3-João\\s+139,90\\s+10,00%\\s+13,99",
                "Atendimentos ->\\s+1", "\\(\\+\\) Total em Serviços \\(10,00\\)% ->\\s+11,49",
                "Realizado ->\\s+11,49", "Resumo dos Couvert", "Quantidade de Pessoas ->\\s+2",
                "\\(=\\)Total Apurado ->\\s+10,00", "Resumo dos Produtos", "1 - CERVEJA\\s+4,000\\s+50,00",
                "2 - PICANHA\\s+1,000\\s+89,90", "TOTAL => 139,90", "FECHAMENTO", "\\(\\+\\) Vendas ==>\\s+139,90",
                "\\(\\+\\) Serviços ==>\\s+11,49", "\\(\\+\\) Couvert ==>\\s+10,00", "\\(=\\) Total ==>\\s+161,39",
                "Resumo das Perdas", "1 - CERVEJA\\s+1,000\\s+12,50", "TOTAL => 12,50", "Resumo dos Cancelamentos",
                "2 - PICANHA\\s+1,000\\s+89,90", "TOTAL => 89,90", "\\(-\\) Abatimentos", "DESCONTO ->\\s+5,00",
                "\\(\\+\\) Recebimentos", "CARTAO ->\\s+70,00", "DINHEIRO ->\\s+86,39", "156,39",
                "\\(\\+\\) Suprimento =>\\s+100,00", "\\(\\+\\) Entradas =>\\s+30,00", "\\(-\\) Sangria =>\\s+20,00",
                "\\(-\\) Contas a Pagar =>\\s+15,00", "\\(=\\) TOTAL EM CAIXA ==>\\s+151,39",
                "Recebimentos por Usuário", "ana", "\\(\\+\\) Entradas", "CARTAO\\s+70,00", "DINHEIRO\\s+86,39",
                "\\(-\\) Abatimentos", "DESCONTO\\s+5,00", "A Receber ==>\\s+156,39"});
    auto [w, h] = TamanhoMm(Pdf("caixa"));
    EXPECT_NEAR(w, 210, 0.2);
    // The register report page is 500 mm tall rather than A4 height.
    EXPECT_NEAR(h, 500, 0.2);
}

TEST_F(RelFixture, CaixaSemDinheiroNaoCorrigeOTroco) {
    rel_->qcaixa.ParamByName("codigo") = 8;
    rel_->qcaixa.Open();
    rel_->relCaixa.SalvarPDF(Pdf("caixa8"));
    std::string t = Texto(Pdf("caixa8"));
    // Register 8 has only the 42,00 card payment on a 40,00 order. The receipt line keeps 42,00
    // while the cash total shows 40,00.
    EmOrdem(t, {"\\(\\+\\) Recebimentos", "CARTAO ->\\s+42,00", "40,00", "\\(=\\) TOTAL EM CAIXA ==>\\s+40,00"});
    // npos means no DINHEIRO line appears anywhere in the report.
    EXPECT_EQ(t.find("DINHEIRO"), std::string::npos);
}

TEST_F(RelFixture, InventarioDeEstoqueComCores) {
    Tfrel rel(*rel_);
    // The register number is written into the SQL text itself, alongside the qRelEstoque parameter
    // set below.
    rel_->qItRelEstoque.SetSQL(
        "SELECT ri.codprod, ri.grupo, ri.produto, ri.inicial, ri.vendas, ri.final from rel_estoque re "
        "inner join rel_it_estoque ri on (re.codigo = ri.codrel) where re.caixa = 7 order by ri.grupo, ri.produto");
    rel_->qRelEstoque.ParamByName("codcaixa") = 7;
    rel.lblTituloRelEstoque = "INVENTÁRIO DE ESTOQUE - FECHAMENTO";
    TReportDocument doc = rel.relEstoque.Preparar();
    // Preparar closes both stock queries after laying out the report.
    EXPECT_FALSE(rel_->qItRelEstoque.Active());
    EXPECT_FALSE(rel_->qRelEstoque.Active());
    std::map<std::string, QColor> cores;
    // Items with the same text overwrite each other, so "5,000" (initial and final stock of the
    // picanha row) must be black in both places for the check to hold.
    for (const auto& i : doc.Paginas[0].Itens) cores[i.Texto] = i.Cor;
    EXPECT_EQ(cores["4,000"], QColor(Qt::red));
    EXPECT_EQ(cores["6,000"], QColor(Qt::blue));
    EXPECT_EQ(cores["0,000"], QColor(Qt::black));
    EXPECT_EQ(cores["5,000"], QColor(Qt::black));

    rel.relEstoque.SalvarPDF(Pdf("estoque"));
    EmOrdem(Texto(Pdf("estoque")),
            {"Página 1 de 1", "INVENTÁRIO DE ESTOQUE - FECHAMENTO", "Bar do Zé Ltda", "12.345.678/0001-90",
             "Caixa Nº: 7", "Abertura: 10/03/2024 18:00:00", "Fechamento: 11/03/2024 02:00:00", "Usuário: ana",
             "Bebidas", "1\\s+Cerveja Long Neck\\s+10,000\\s+4,000\\s+6,000", "Pratos", "2\\s+Picanha na chapa"});
}

// The lists of the back office over their queries, as the back office runs them.
TEST_F(RelFixture, ListasDoBackOffice) {
    Tfrel rel(*rel_);
    // These queries belong to the test and are handed to rel as raw pointers. They stay alive
    // until the end of the test, past every render in the loop below.
    TDbQuery perdas(dm_->Banco), canc(dm_->Banco), mais(dm_->Banco), garcons(dm_->Banco), compras(dm_->Banco);
    perdas.SetSQL(
        "select p.data as DATA, p.hora as HORA, g.nome as GARCON, pd.codigo as CODPROD, pd.nome as PRODUTO, "
        "p.punitario as PUNITARIO, p.quantidade as QUANTIDADE, p.ptotal as PTOTAL, p.caixa as CAIXA from perdas p, "
        "garcon g, produtos pd where p.garcon = g.codigo and p.produto = pd.codigo and p.data >= :dataini and "
        "p.data <= :datafim order by p.data, p.hora");
    canc.SetSQL(
        "select pd.data as DATA, pd.hora as HORA, pd.cliente as CODCLI, c.nome as CLIENTE, pd.garcon as CODGARCON, "
        "g.nome as GARCON, pd.produto as CODPROD, p.nome as PRODUTO, pd.quantidade as QUANTIDADE, pd.punitario as "
        "PUNITARIO, pd.ptotal as PTOTAL, pd.datacanc as DATACANC, pd.horacanc as HORACANC, pd.responsavel as "
        "RESPONSAVEL, pd.caixa as CAIXA from pedidoscanc pd, produtos p, clientes c, garcon g where pd.produto = "
        "p.codigo and pd.cliente = c.codigo and pd.garcon = g.codigo and pd.data >= :dataini and pd.data <= "
        ":datafim order by pd.data, g.nome");
    mais.SetSQL(
        "select p.codigo as CODIGO, p.nome as PRODUTO, sum(i.quantidade) as QUANTIDADE from produtos p, "
        "itenspedido i where p.codigo = i.produto and i.data >= :dataini and i.data <= :datafim group by p.codigo, "
        "p.nome order by sum(i.quantidade) desc");
    garcons.SetSQL("select * from relcaixagarconper(:dataini,:datafim)");
    // All four period queries get the same March range, so order 503 on 12/03 is included. That is
    // why the picanha sells 2,000 and the commission base is 139,90 + 40,00 = 179,90, of which 10%
    // is 17,99.
    for (TDbQuery* q : {&perdas, &canc, &mais, &garcons}) {
        q->ParamByName("dataini").SetDate(EncodeDate(2024, 3, 1));
        q->ParamByName("datafim").SetDate(EncodeDate(2024, 3, 31));
        q->Open();
    }
    compras.SetSQL(
        "SELECT PRODUTOS.CODIGO AS CODPROD, PRODUTOS.BARRAS AS CODBARRAS, PRODUTOS.NOME AS PRODUTO, PRODUTOS.CUSTO "
        "AS CUSTO, PRODUTOS.MINIMO AS MINIMO, PRODUTOS.IDEAL AS IDEAL, PRODUTOS.MAXIMO AS MAXIMO, PRODUTOS.ESTOQUE "
        "AS ESTOQUE, GRUPOS.NOME AS GRUPO, FORNECEDORES.NOME AS FORNECEDOR, FORNECEDORES.CPFCNPG AS CNPJ, "
        "FORNECEDORES.ENDERECO AS ENDERECO, FORNECEDORES.TELEFONE AS TELEFONE, FORNECEDORES.EMAIL AS EMAIL, "
        "FORNECEDORES.CONTATO AS CONTATO, FORNECEDORES.CARGO AS CARGO, FORNECEDORES.TELCONTATO AS TELCONTATO, "
        "FORNECEDORES.EMAILCONTATO AS EMAILCONTATO, (PRODUTOS.IDEAL - PRODUTOS.ESTOQUE) AS QTDCOMPRA, "
        "(PRODUTOS.CUSTO * (PRODUTOS.IDEAL - PRODUTOS.ESTOQUE)) AS AGASTAR FROM PRODUTOS LEFT OUTER JOIN GRUPOS ON "
        "PRODUTOS.GRUPO = GRUPOS.CODIGO LEFT OUTER JOIN FORNECEDORES ON PRODUTOS.FORNECEDOR = FORNECEDORES.CODIGO "
        "WHERE (PRODUTOS.ESTOQUE < PRODUTOS.MINIMO)");
    // Only the beer passes the filter (stock 2 is below minimum 5), so it is suggested at 10 − 2 =
    // 8 units costing 8 × 5,00 = 40,00.
    compras.Open();
    dm_->qProdutos.SetSQL("select * from produtos order by grupo, nome");
    // relListaProd reads this dataset of dm_, so it is opened here, ordered by group and name.
    dm_->qProdutos.Open();
    rel.qconsPerdas = &perdas;
    rel.qconsCancelamentos = &canc;
    rel.qconsMaisVendidos = &mais;
    rel.qconsComGarcon = &garcons;
    rel.qconsCompras = &compras;
    // The chained assignment gives all four period labels the same text.
    rel.lblPeriodoPerdas = rel.lblperiodoCancelamentos = rel.lblPeriodoMaisVendidos = rel.lblPeriodoComGarcon =
        "01/03/2024 até 31/03/2024";
    rel.lblFiltroCompras = "Abaixo do Mínimo até o Ideal";

    // Each case holds a reference to one of rel's reports together with the patterns its text must
    // contain.
    struct Caso {
        TReport& relatorio;
        std::vector<std::string> partes;
    } casos[] = {
        {rel.relPerdas,
         {"LISTAGEM DAS PERDAS", "Bar do Zé Ltda", "01/03/2024 até 31/03/2024", "Data: 11/03/2024",
          "CAIXA\\s+GARÇON\\s+CÓD.PROD\\s+DESCRIÇÃO DO PRODUTO\\s+UNITÁRIO\\s+QTDE\\s+TOTAL",
          "000007\\s+João\\s+1\\s+Cerveja Long Neck\\s+12,50\\s+1,000\\s+12,50", "Total das Perdas do dia: 12,50"}},
        {rel.relCancelamentos,
         {"LISTAGEM DOS CANCELAMENTOS", "Caixa Nº: 7", "10/03/2024\\s+19:00:00\\s+2\\s+Picanha na chapa\\s+89,90",
          "Cancelamento: 10/03/2024 19:05:00\\s+Garçon: João\\s+Cód.Cli: 15\\s+Cliente: Maria",
          "Total dos Cancelamentos do Caixa: 89,90"}},
        {rel.relMaisVendidos,
         {"LISTAGEM DOS PRODUTOS MAIS VENDIDOS", "CÓD.PROD\\s+DESCRIÇÃO DO PRODUTO\\s+QTDE VENDIDA",
          "000001\\s+Cerveja Long Neck\\s+4,000", "000002\\s+Picanha na chapa\\s+2,000"}},
        {rel.relComGarcon,
         {"COMISSÃO DOS GARÇONS", "3\\s+João\\s+179,90\\s+10,00 %\\s+17,99", "Total da Comissão: 17,99",
          "Total das Vendas: 179,90"}},
        {rel.relCompras,
         {"SUGESTÃO DE COMPRAS", "Abaixo do Mínimo até o Ideal", "Fornecedor: Distribuidora Norte",
          "CNPJ: 11.222.333/0001-44", "Contato: Carlos", "Bebidas\\s+1\\s+Cerveja Long Neck\\s+5,00\\s+2,000",
          "8,000\\s+40,00", "Total a gastar com o fornecedor: 40,00", "Total a gastar: R\\$ 40,00"}},
        {rel.relListaProd,
         {"LISTAGEM DE PRODUTOS", "Grupo: 1\\s+Bebidas", "1\\s+7891000100103\\s+Cerveja Long Neck\\s+5,00\\s+12,50",
          "Grupo: 2\\s+Pratos", "Picanha na chapa", "Listados: 2"}},
    };
    // n numbers the output files lista0 to lista5, one per case.
    int n = 0;
    for (auto& c : casos) {
        std::string arquivo = Pdf("lista" + std::to_string(n++));
        c.relatorio.SalvarPDF(arquivo);
        std::vector<std::string> partes = {"Página 1 de 1"};
        partes.insert(partes.end(), c.partes.begin(), c.partes.end());
        std::string t = Texto(arquivo);
        // Unlike EmOrdem, each pattern may appear anywhere in the text, and EXPECT reports every
        // missing pattern instead of stopping at the first.
        for (const auto& p : partes)
            EXPECT_TRUE(std::regex_search(t, std::regex(p))) << "falta: " << p << "\n" << t;
    }
}

TEST_F(RelFixture, ListaSemDadosInformados) {
    Tfrel rel(*rel_);
    // The pointer defaults to the dataset of dm_, so clearing it is the only way to reach the
    // error path.
    EXPECT_EQ(rel.qconsPerdas, &dm_->qconsPerdas);  // TDM's dataset unless pointed elsewhere
    rel.qconsPerdas = nullptr;
    try {
        // Preparar must throw an Exception naming the missing dataset. FAIL marks the test failed
        // if it returns normally.
        rel.relPerdas.Preparar();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Dados do relatório não informados: qconsPerdas");
    }
    // The configuration query is left closed even when preparation fails.
    EXPECT_FALSE(dm_->qConfig.Active());
}

TEST_F(RelFixture, VendasELucratividade) {
    rel_->qrelVendasLucro.ParamByName("dataini").SetDate(EncodeDate(2024, 3, 10));
    rel_->qrelVendasLucro.ParamByName("datafim").SetDate(EncodeDate(2024, 3, 11));
    // The range 10/03 to 11/03 excludes order 503.
    rel_->qrelVendasLucro.Open();
    rel_->qrelSumarioVendas.ParamByName("dataini").SetDate(EncodeDate(2024, 3, 10));
    rel_->qrelSumarioVendas.ParamByName("datafim").SetDate(EncodeDate(2024, 3, 11));
    rel_->qrelSumarioVendas.Open();

    Tfrel rel(*rel_);
    rel.lblPeriodoVendasLucro = "10/03/2024 até 11/03/2024";
    rel.relVendasLucro.SalvarPDF(Pdf("vendas"));
    // The raw value 799000 equals 79,90, so the raw form carries four decimal places.
    EXPECT_EQ(rel.vlucro, Currency::FromRaw(799000));  // 30,00 + 49,90
    // Beer: cost 5,00 × 4 = 20,00 against sales of 50,00, a profit of 30,00. Picanha: 89,90 −
    // 40,00 = 49,90. The totals row is 60,00, 139,90 and 79,90.
    EmOrdem(Texto(Pdf("vendas")),
            {"VENDAS NO PERÍODO", "Cerveja Long Neck\\s+5,00\\s+4,000\\s+20,00\\s+12,50\\s+50,00\\s+30,00",
             "Picanha na chapa\\s+40,00\\s+1,000\\s+40,00\\s+89,90\\s+89,90\\s+49,90", "Listados: 2",
             "60,00\\s+139,90\\s+79,90"});

    // vperiodo must be set before SalvarPDF so the period line appears in the output.
    rel_->vperiodo = "Vendas no Período de 10/03/2024 até 11/03/2024";
    rel_->frxRelVendasLucro.SalvarPDF(Pdf("lucro"));
    auto [w, h] = TamanhoMm(Pdf("lucro"));
    // This report is A4 landscape, 297 × 210 mm.
    EXPECT_NEAR(w, 297, 0.2);
    EXPECT_NEAR(h, 210, 0.2);
    EmOrdem(Texto(Pdf("lucro")),
            {"Relatório de Vendas e Lucratividade", "Gerado em: \\d\\d/\\d\\d/\\d{4}",
             "Vendas no Período de 10/03/2024 até 11/03/2024",
             "Código\\s+Cód.Barras\\s+Produto\\s+Custo\\s+Qtde\\s+Custo Total\\s+P. Venda Médio\\s+Venda Total\\s+"
             "Lucratividade",
             "1\\s+7891000100103\\s+Cerveja Long Neck", "\\+\\s+CARTAO\\s+70,00", "\\+\\s+DINHEIRO\\s+100,00",
             "-\\s+DESCONTO\\s+5,00", "-\\s+TROCO\\s+13,61"});

    rel_->frxRelVendasLucro.SalvarXLSX(pasta_ + "lucro.xlsx");
    // An xlsx file is a zip archive; unzip -p prints the sheet XML and the shared strings table to
    // standard output.
    std::string folha = SaidaComando("unzip -p " + Aspas(pasta_ + "lucro.xlsx") + " xl/worksheets/sheet1.xml");
    std::string textos = SaidaComando("unzip -p " + Aspas(pasta_ + "lucro.xlsx") + " xl/sharedStrings.xml");
    // The title, its date and period above the table, as on paper; the
    // totals under their columns.
    EXPECT_NE(textos.find("Cerveja Long Neck"), std::string::npos);
    EXPECT_NE(textos.find("Lucratividade"), std::string::npos);
    EXPECT_TRUE(std::regex_search(textos, std::regex("Vendas no Período de 10/03/2024 até 11/03/2024"))) << textos;
    // t="s" marks a cell that refers to the shared strings table. I5 holds the beer's profit of
    // 30, E6 the picanha quantity of 1, and row 7 the totals.
    EXPECT_TRUE(std::regex_search(folha, std::regex(R"(<c r="A3"[^>]*t="s")"))) << folha;
    EXPECT_TRUE(std::regex_search(folha, std::regex(R"(<c r="I5"[^>]*><v>30</v>)"))) << folha;
    EXPECT_TRUE(std::regex_search(folha, std::regex(R"(<c r="E6"[^>]*><v>1</v>)"))) << folha;
    EXPECT_TRUE(std::regex_search(folha, std::regex(R"(<c r="A7"[^>]*t="s")"))) << folha;  // "TOTAL"
    EXPECT_TRUE(std::regex_search(folha, std::regex(R"(<c r="E7"[^>]*><v>)"))) << folha;
    EXPECT_TRUE(std::regex_search(folha, std::regex(R"(<c r="I7"[^>]*><v>)"))) << folha;
    EXPECT_NE(textos.find("TOTAL"), std::string::npos);

    rel_->frxRelVendasLucro.SalvarRTF(pasta_ + "lucro.rtf");
    std::ifstream rtf(pasta_ + "lucro.rtf");
    std::string conteudo((std::istreambuf_iterator<char>(rtf)), {});
    EXPECT_NE(conteudo.find("Relat\\u243?rio de Vendas e Lucratividade"), std::string::npos);
}

TEST_F(RelFixture, ImpressaoEVisualizacaoDoRecibo) {
    TfrCupom cupom(*rel_);
    rel_->qpedido.ParamByName("codigo") = 501;
    QPrinter impressora(QPrinter::HighResolution);
    // Sending the printer's output to a PDF file lets the print path be read back like the other
    // reports.
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(QString::fromStdString(Pdf("impresso")));
    cupom.Recibo.Imprimir(impressora);
    EmOrdem(Texto(Pdf("impresso")), {"Fechamento Nº 501", "Valor a Pagar ==>\\s+136,39"});
    EXPECT_NEAR(TamanhoMm(Pdf("impresso")).first, 80, 0.3);

    bool aberto = false;
    // The callback rejects the preview dialog once it is shown, which ends Visualizar's modal
    // wait, and records that the dialog appeared.
    WhenModalShown<QPrintPreviewDialog>([&](QPrintPreviewDialog* d) {
        aberto = true;
        d->reject();
    });
    cupom.Recibo.Visualizar();
    EXPECT_TRUE(aberto);
    // The preview path also leaves the order query closed.
    EXPECT_FALSE(rel_->qpedido.Active());
}

} // namespace
