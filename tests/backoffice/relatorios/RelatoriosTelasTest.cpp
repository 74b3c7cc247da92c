// The stock and period screens on a database with known sales, costs,
// stock, losses and cancellations: what each search lists, the bound
// dates, and each list printed through its screen and read back from the
// PDF (rows and totals), the profitability report also as a spreadsheet.
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QButtonGroup>

#include <algorithm>
#include <regex>

#include "backoffice/relatorios/uFiltraFichaProd.h"
#include "backoffice/relatorios/uconsCancelamentos.h"
#include "backoffice/relatorios/uconsComGarcon.h"
#include "backoffice/relatorios/uconsCompras.h"
#include "backoffice/relatorios/uconsMaisVendidos.h"
#include "backoffice/relatorios/uconsPerdas.h"
#include "platform/report/Report.h"
#include "pos/comum/uGradeDados.h"
#include "pos/relatorios/udmrel.h"
#include "tests/support/LeituraPdf.h"
#include "tests/support/SaidaComando.h"
#include "tests/support/pos/udmFixture.h"

namespace {

// Fixture for the report screens: the data is seeded once for the whole suite, and each test gets
// a fresh Tdmrel built on the data module, which is destroyed before that module is torn down.
class TelasRelatorio : public ModuloDados {
protected:
    // kDados runs in order, so the stock updates at the end overwrite whatever the inserted
    // movements left in the stock column.
    static void SetUpTestSuite() {
        ModuloDados::SetUpTestSuite();
        for (const char* sql : kDados) Grava(sql);
    }
    void SetUp() override {
        ModuloDados::SetUp();
        // Built after the base SetUp because Tdmrel takes the data module by reference.
        rel_ = std::make_unique<Tdmrel>(*dm_);
    }
    void TearDown() override {
        // Released first so that the report module never outlives the data module it refers to.
        rel_.reset();
        ModuloDados::TearDown();
    }

    // Prints to a PDF in place of the preview; the PDF's text, "" when nothing was printed.
    template <class Tela>
    void SalvaEmPdf(Tela& tela) {
        // Cleared on each call so that a click that prints nothing leaves impresso_ as "" and the
        // checks for "nothing printed" hold.
        impresso_.clear();
        // Each print goes to a new numbered file (rel1.pdf, rel2.pdf, ...), so a check never reads
        // a PDF left by an earlier print.
        tela.Visualiza = [this](TReport& r) {
            impresso_ = pasta_ + "rel" + std::to_string(++impressoes_) + ".pdf";
            r.SalvarPDF(impresso_);
        };
    }
    std::string TextoImpresso() const { return impresso_.empty() ? "" : TextoPdf(impresso_); }
    // Only sets both date edits; the search still needs btnLocalizarClick.
    static void Periodo(TfConsPeriodo& tela, QDate ini, QDate fim) {
        tela.edataini->setDate(ini);
        tela.edatafim->setDate(fim);
    }
    std::string UltimoTexto() const { return dialogos_->Shown().empty() ? "" : dialogos_->Shown().back().text; }
    static std::string Contagem(const QLabel* painel) { return painel->text().toStdString(); }
    // Each part is a regex, where \s+ covers the column gaps in the text extracted from the PDF; a
    // failure names the missing pattern and prints the whole text.
    static void Contem(const std::string& texto, const std::vector<std::string>& partes) {
        for (const auto& p : partes) EXPECT_TRUE(std::regex_search(texto, std::regex(p))) << "falta: " << p << "\n" << texto;
    }

    std::unique_ptr<Tdmrel> rel_;
    std::string impresso_;
    int impressoes_ = 0;

    // Worked figures: Cerveja sells 3 + 2 = 5 in May at 10 with cost 3, and Porção de fritas sells
    // 1 at 30 with cost 12, so sales are 80 and Ana's 10% is 8. The loss of one Cerveja and the
    // cancelled fritas are not sales; the entry of 24 Cervejas is on the 9th.
    static constexpr const char* kDados[] = {
        "update configuracao set empresa = 'Bar do Zé Ltda', cnpj = '12.345.678/0001-90'",
        "insert into grupos (codigo, nome) values (1, 'Porções')",
        "insert into fornecedores (codigo, nome, cpfcnpg, contato) values (1, 'Atacado Sul', '11.222.333/0001-44', "
        "'Rita')",
        "insert into produtos (codigo, barras, nome, cupom, custo, venda, minimo, ideal, maximo) "
        "values (1, '7890001', 'Cerveja', 'CERVEJA', 3, 10, 5, 10, 20)",
        "insert into produtos (codigo, barras, nome, cupom, grupo, fornecedor, custo, venda, minimo, ideal, maximo) "
        "values (2, '7890002', 'Porção de fritas', 'FRITAS', 1, 1, 12, 30, 5, 10, 20)",
        "insert into produtos (codigo, barras, nome, cupom, custo, venda, minimo, ideal, maximo) "
        "values (3, '7890003', 'Água', 'AGUA', 1, 4, 5, 10, 20)",
        "insert into garcon (codigo, nome, comissao) values (1, 'Ana', 10)",
        "insert into clientes (codigo, nome, tipo) values (5, 'Mesa 5', 1)",
        "insert into caixa (codigo, dataabertura, horaabertura, sit) values (1, '2024-05-09', '18:00:00', 'A')",
        "insert into entrada (codigo, data, produto, quant, punit, ptotal, nota, fornecedor) "
        "values (1, '2024-05-09', 1, 24, 2.50, 60, 'NF 123', 1)",
        "insert into pedido values (1, '2024-05-10', '21:00:00', 5, 60, 0, 0, 60, 60, 0, 1, 0, 0, 1)",
        "insert into pedido values (2, '2024-05-11', '22:00:00', 5, 20, 0, 0, 20, 20, 0, 1, 0, 0, 1)",
        "insert into itenspedido (codigo, data, hora, produto, punitario, quantidade, garcon, pedido) "
        "values (1, '2024-05-10', '20:00:00', 1, 10, 3, 1, 1)",
        "insert into itenspedido (codigo, data, hora, produto, punitario, quantidade, garcon, pedido) "
        "values (2, '2024-05-10', '20:10:00', 2, 30, 1, 1, 1)",
        "insert into itenspedido (codigo, data, hora, produto, punitario, quantidade, garcon, pedido) "
        "values (3, '2024-05-11', '21:30:00', 1, 10, 2, 1, 2)",
        "insert into perdas (codigo, data, hora, cliente, garcon, produto, punitario, quantidade, ptotal, caixa) "
        "values (1, '2024-05-10', '23:00:00', 5, 1, 1, 10, 1, 10, 1)",
        "insert into pedidoscanc (codigo, data, hora, cliente, garcon, produto, quantidade, punitario, ptotal, "
        "datacanc, horacanc, responsavel, caixa) values (1, '2024-05-11', '20:00:00', 5, 1, 2, 1, 30, 30, "
        "'2024-05-11', '20:05:00', 'gerente', 1)",
        // The stock the purchase rules read, set after the movements.
        "update produtos set estoque = 2 where codigo = 1",
        "update produtos set estoque = 7 where codigo = 2",
        "update produtos set estoque = 15 where codigo = 3",
    };
};

// These bounds cover every seeded date, from the 9th to the 11th.
const QDate kMaioIni(2024, 5, 1), kMaioFim(2024, 5, 31);

TEST_F(TelasRelatorio, SugestaoDeComprasPorOpcao) {
    TfconsCompras tela(*dm_, *rel_);
    SalvaEmPdf(tela);
    tela.show();
    tela.btnImprimirClick();
    // Before any search, printing does nothing and the panel shows its initial text.
    EXPECT_EQ(impresso_, "") << "nothing to print before the first search";
    EXPECT_EQ(Contagem(tela.pnlTotal), "Total de Registro: 0");

    // Stock against minimum, ideal and maximum: Cerveja (2) is below its minimum of 5, fritas (7)
    // is below its ideal of 10, and Água (15) is never listed. Options 0 and 1 list only the
    // products below the minimum; options 2 and 3 also list those below the ideal. Options 0 and 2
    // buy up to the ideal, options 1 and 3 up to the maximum: for Cerveja 10 − 2 = 8 at cost 3
    // gives 24, 20 − 2 = 18 gives 54; for fritas 10 − 7 = 3 gives 36, 20 − 7 = 13 gives 156.
    struct Caso {
        int opcao;
        std::vector<std::string> produtos;  // "codigo:qtdcompra:agastar"
    } casos[] = {
        {0, {"1:8:24"}},
        {1, {"1:18:54"}},
        {2, {"1:8:24", "2:3:36"}},
        {3, {"1:18:54", "2:13:156"}},
    };
    for (const auto& c : casos) {
        // The same screen is reused, with one option checked and searched per case.
        tela.rgOpcao->button(c.opcao)->setChecked(true);
        tela.btnLocalizarClick();
        TDbDataSet& q = dm_->qconsCompras;
        std::vector<std::string> lidos;
        // Read from the query rather than the grid, so that the quantities compare as integers;
        // the sort makes the check ignore row order.
        for (q.First(); !q.Eof(); q.Next()) {
            lidos.push_back(q.FieldByName("CODPROD").AsString() + ":" +
                            std::to_string(q.FieldByName("QTDCOMPRA").AsInteger()) + ":" +
                            std::to_string(q.FieldByName("AGASTAR").AsInteger()));
            // Cerveja was seeded with no group and no supplier, so those columns come back null
            // instead of dropping the row.
            if (q.FieldByName("CODPROD").AsInteger() == 1) {  // no group nor supplier
                EXPECT_TRUE(q.FieldByName("GRUPO").IsNull());
                EXPECT_TRUE(q.FieldByName("FORNECEDOR").IsNull());
            }
        }
        std::sort(lidos.begin(), lidos.end());
        EXPECT_EQ(lidos, c.produtos) << TfconsCompras::Opcoes[c.opcao];
        EXPECT_EQ(Contagem(tela.pnlTotal), "Total de registros: " + std::to_string(c.produtos.size()));
        EXPECT_EQ(tela.grid->Modelo().rowCount(), static_cast<int>(c.produtos.size()));
    }

    tela.btnImprimirClick();
    // The print follows the last search, option 3: the total is 54 + 156 = 210.
    Contem(TextoImpresso(), {"SUGESTÃO DE COMPRAS", "Abaixo do Ideal até o Máximo", "Bar do Zé Ltda",
                             "Cerveja\\s+3,00\\s+2,000\\s+20,000\\s+10,000\\s+5,000\\s+18,000\\s+54,00",
                             "Fornecedor: Atacado Sul", "Porção de fritas", "13,000\\s+156,00",
                             "Total a gastar: R\\$ 210,00"});
    tela.close();
    // Closing the screen also closes its query.
    EXPECT_FALSE(dm_->qconsCompras.Active());
}

// Each period screen searched over May and printed: the rows and totals of
// its list, the period label, and the count panel.
TEST_F(TelasRelatorio, ListasDoPeriodoImpressas) {
    // All four screens are used through their common TfConsPeriodo fields.
    TfconsPerdas perdas(*dm_, *rel_);
    TfconsCancelamentos canc(*dm_, *rel_);
    TfconsMaisVendidos mais(*dm_, *rel_);
    TfconsComGarcon garcons(*dm_, *rel_);
    // Expected rows: one loss, one cancellation, two products sold (Cerveja 5, fritas 1) and one
    // waiter whose May sales are 80 with a commission of 8.
    struct Caso {
        TfConsPeriodo& tela;
        int linhas;
        std::vector<std::string> partes;
    } casos[] = {
        {perdas, 1, {"LISTAGEM DAS PERDAS", "Data: 10/05/2024", "000001\\s+Ana\\s+1\\s+Cerveja\\s+10,00\\s+1,000\\s+10,00",
                     "Total das Perdas do dia: 10,00"}},
        {canc, 1, {"LISTAGEM DOS CANCELAMENTOS", "Caixa Nº: 1",
                   "11/05/2024\\s+20:00:00\\s+2\\s+Porção de fritas\\s+30,00\\s+1,000\\s+30,00",
                   "Cancelamento: 11/05/2024 20:05:00", "Total dos Cancelamentos do Caixa: 30,00"}},
        {mais, 2, {"LISTAGEM DOS PRODUTOS MAIS VENDIDOS", "000001\\s+Cerveja\\s+5,000",
                   "000002\\s+Porção de fritas\\s+1,000"}},
        {garcons, 1, {"COMISSÃO DOS GARÇONS", "1\\s+Ana\\s+80,00\\s+10,00 %\\s+8,00", "Total da Comissão: 8,00",
                      "Total das Vendas: 80,00"}},
    };
    for (auto& c : casos) {
        // Failures are labelled with the window title of the screen under test.
        SCOPED_TRACE(c.tela.windowTitle().toStdString());
        SalvaEmPdf(c.tela);
        c.tela.show();
        // Both dates open at today, which holds none of the seeded rows.
        EXPECT_EQ(c.tela.edataini->date(), QDate::currentDate());
        EXPECT_EQ(c.tela.edatafim->date(), QDate::currentDate());
        c.tela.btnImprimirClick();
        // The most-sold screen prints through ListagemClick, one of the actions on its print menu,
        // rather than through btnImprimirClick.
        if (&c.tela == &mais) mais.ListagemClick();
        EXPECT_EQ(impresso_, "") << "not searched yet";

        Periodo(c.tela, kMaioIni, kMaioFim);
        c.tela.btnLocalizarClick();
        EXPECT_EQ(Contagem(c.tela.pnlTotal), "Total de registros: " + std::to_string(c.linhas));
        if (&c.tela == &mais) mais.ListagemClick(); else c.tela.btnImprimirClick();
        // Parts every list shares: the page footer, the company name from configuracao, and the
        // period that was searched.
        std::vector<std::string> partes = {"Página 1 de 1", "Bar do Zé Ltda", "01/05/2024 até 31/05/2024"};
        partes.insert(partes.end(), c.partes.begin(), c.partes.end());
        Contem(TextoImpresso(), partes);
        c.tela.close();
    }
    EXPECT_FALSE(dm_->qconsPerdas.Active());
    EXPECT_FALSE(dm_->qconsComGarcon.Active());
}

// A period without rows prints its list with the headings and zero totals;
// an end date before the start lists nothing; the dates are whole days.
TEST_F(TelasRelatorio, PeriodoSemDadosEDatasLimite) {
    // June has no rows, yet the report is still printed with its headings.
    TfconsPerdas perdas(*dm_, *rel_);
    SalvaEmPdf(perdas);
    Periodo(perdas, QDate(2024, 6, 1), QDate(2024, 6, 30));
    perdas.btnLocalizarClick();
    EXPECT_EQ(Contagem(perdas.pnlTotal), "Total de registros: 0");
    perdas.btnImprimirClick();
    ASSERT_NE(impresso_, "");
    Contem(TextoImpresso(), {"LISTAGEM DAS PERDAS", "01/06/2024 até 30/06/2024",
                             "CAIXA\\s+GARÇON\\s+CÓD.PROD\\s+DESCRIÇÃO DO PRODUTO"});

    TfconsMaisVendidos mais(*dm_, *rel_);
    // One-day searches: the 11th holds only Cerveja (sold at 21:30, so the end date counts the
    // whole day), the 10th holds Cerveja and fritas, and an end date before the start finds
    // nothing.
    struct Caso {
        QDate ini, fim;
        int linhas;
    } casos[] = {
        {QDate(2024, 5, 11), QDate(2024, 5, 10), 0},  // end before start
        {QDate(2024, 5, 11), QDate(2024, 5, 11), 1},  // one day: the sale at 21:30 counts
        {QDate(2024, 5, 10), QDate(2024, 5, 10), 2},
    };
    for (const auto& c : casos) {
        Periodo(mais, c.ini, c.fim);
        mais.btnLocalizarClick();
        EXPECT_EQ(dm_->qconsMaisVendidos.RecordCount(), c.linhas) << c.ini.toString().toStdString();
    }
}

// A print says the period and the rule that were searched, whatever the
// fields hold when "Imprimir" is pressed.
TEST_F(TelasRelatorio, ImpressaoDizOQueFoiPesquisado) {
    TfconsMaisVendidos mais(*dm_, *rel_);
    SalvaEmPdf(mais);
    // The search covers May; the fields are then changed to June without searching again.
    Periodo(mais, kMaioIni, kMaioFim);
    mais.btnLocalizarClick();
    Periodo(mais, QDate(2024, 6, 1), QDate(2024, 6, 30));
    mais.ListagemClick();
    // The printed period and rows are those of the search, not what the fields hold at print time.
    Contem(TextoImpresso(), {"01/05/2024 até 31/05/2024", "000001\\s+Cerveja\\s+5,000"});
    mais.LucratividadeClick();
    Contem(TextoImpresso(), {"Vendas no Período de 01/05/2024 até 31/05/2024", "Cerveja\\s+3,00\\s+5,000"});

    // Likewise, option 3 is searched and option 0 is checked before printing, but the print still
    // shows option 3.
    TfconsCompras compras(*dm_, *rel_);
    SalvaEmPdf(compras);
    compras.rgOpcao->button(3)->setChecked(true);
    compras.btnLocalizarClick();
    compras.rgOpcao->button(0)->setChecked(true);
    compras.btnImprimirClick();
    Contem(TextoImpresso(), {TfconsCompras::Opcoes[3], "13,000\\s+156,00"});
}

TEST_F(TelasRelatorio, LucratividadeDoPeriodo) {
    TfconsMaisVendidos tela(*dm_, *rel_);
    SalvaEmPdf(tela);
    Periodo(tela, kMaioIni, kMaioFim);
    // Sales exist in the period, but without a search there is nothing to print.
    tela.LucratividadeClick();
    EXPECT_EQ(impresso_, "") << "the list must be searched first, even with sales in the period";

    tela.btnLocalizarClick();
    ASSERT_EQ(dm_->qconsMaisVendidos.RecordCount(), 2);
    // The first row is the product with the larger quantity, Cerveja with 5 against 1.
    EXPECT_EQ(dm_->qconsMaisVendidos.FieldByName("PRODUTO").AsString(), "Cerveja") << "most sold first";
    EXPECT_EQ(tela.grid->Modelo().Texto(0, 2), "5,000");

    tela.LucratividadeClick();
    // Per product: cost, quantity, total cost, price, sales and profit. Cerveja: 3 × 5 = 15, 10 ×
    // 5 = 50, 50 − 15 = 35. Fritas: 12, 30, 18. Totals: 6 units, 27, 80, 53.
    Contem(TextoImpresso(), {"Relatório de Vendas e Lucratividade", "Vendas no Período de 01/05/2024 até 31/05/2024",
                             "1\\s+7890001\\s+Cerveja\\s+3,00\\s+5,000\\s+15,00\\s+10,00\\s+50,00\\s+35,00",
                             "2\\s+7890002\\s+Porção de fritas\\s+12,00\\s+1,000\\s+12,00\\s+30,00\\s+30,00\\s+18,00",
                             "TOTAL\\s+6,000\\s+27,00\\s+80,00\\s+53,00"});
    // After printing, both report queries are left closed.
    EXPECT_FALSE(rel_->qrelVendasLucro.Active());
    EXPECT_FALSE(rel_->qrelSumarioVendas.Active());

    // The same report as a spreadsheet: the profit of each product in its cell.
    tela.Visualiza = [this](TReport& r) { r.SalvarXLSX(pasta_ + "lucro.xlsx"); };
    // The report is now saved as a spreadsheet, and impresso_ keeps its last PDF.
    tela.LucratividadeClick();
    // unzip -p writes one member of the xlsx to standard output: the sheet holds the numbers, and
    // sharedStrings holds the texts.
    const std::string folha = SaidaComando("unzip -p '" + pasta_ + "lucro.xlsx' xl/worksheets/sheet1.xml");
    const std::string textos = SaidaComando("unzip -p '" + pasta_ + "lucro.xlsx' xl/sharedStrings.xml");
    // Under the title and its period; the total row under the columns, as on paper.
    EXPECT_NE(textos.find("Porção de fritas"), std::string::npos);
    EXPECT_NE(textos.find("Vendas no Período de 01/05/2024 até 31/05/2024"), std::string::npos) << textos;
    EXPECT_TRUE(std::regex_search(folha, std::regex(R"(<c r="I5"[^>]*><v>35</v>)"))) << folha;
    EXPECT_TRUE(std::regex_search(folha, std::regex(R"(<c r="I6"[^>]*><v>18</v>)"))) << folha;
    EXPECT_TRUE(std::regex_search(folha, std::regex(R"(<c r="E7"[^>]*><v>6</v>)"))) << folha;
    EXPECT_TRUE(std::regex_search(folha, std::regex(R"(<c r="I7"[^>]*><v>53</v>)"))) << folha;

    // A portion sold with a complement of 4,00: the sale counts what the line
    // charged, as the register's closing does.
    struct Linha {
        // Inserts item 4 while this object lives and deletes it again when the test ends, so the
        // data seeded once for the suite is the same for later tests.
        Linha() {
            Grava("insert into itenspedido (codigo, data, hora, produto, punitario, acrescimo, quantidade, garcon, "
                  "pedido) values (4, '2024-05-11', '21:40:00', 2, 30, 4, 1, 1, 2)");
        }
        ~Linha() { Grava("delete from itenspedido where codigo = 4"); }
    } comComplemento;
    // A new search picks up item 4, and printing switches back to numbered PDFs.
    tela.btnLocalizarClick();
    tela.Visualiza = [this](TReport& r) {
        impresso_ = pasta_ + "rel" + std::to_string(++impressoes_) + ".pdf";
        r.SalvarPDF(impresso_);
    };
    tela.LucratividadeClick();
    // Fritas now has 2 units: cost 2 × 12 = 24, sales 30 + 30 + 4 = 64, shown price 64 / 2 = 32,
    // profit 40. Totals: 7 units, cost 39, sales 114, profit 75.
    Contem(TextoImpresso(), {"Porção de fritas\\s+12,00\\s+2,000\\s+24,00\\s+32,00\\s+64,00\\s+40,00",
                             "TOTAL\\s+7,000\\s+39,00\\s+114,00\\s+75,00"});

    // The menu of "Imprimir" offers both.
    QStringList acoes;
    // The texts of the print menu's actions, in menu order.
    for (QAction* a : tela.menuImprimir->actions()) acoes << a->text();
    EXPECT_EQ(acoes, QStringList({"Listagem", "Lucratividade"}));
}

TEST_F(TelasRelatorio, FichaDoProduto) {
    TfFiltraFichaProd tela(*dm_);
    tela.show();
    // The default period is the last seven days up to today.
    EXPECT_EQ(tela.edataini->date(), QDate::currentDate().addDays(-7));
    EXPECT_EQ(tela.edatafim->date(), QDate::currentDate());

    tela.edtCodigo->setText("1");
    tela.edataini->setDate(QDate(2024, 5, 9));
    tela.edatafim->setDate(QDate(2024, 5, 11));
    tela.btnFiltrarClick();
    TDbDataSet& q = dm_->qFichaProd;
    ASSERT_TRUE(q.Active());
    std::vector<std::string> operacoes;
    // Column 1 is the operation and column 3 the signed quantity: the entry adds, while losses and
    // sales subtract.
    for (int l = 0; l < tela.grid->Modelo().rowCount(); ++l)
        operacoes.push_back(tela.grid->Modelo().Texto(l, 1) + " " + tela.grid->Modelo().Texto(l, 3));
    EXPECT_EQ(operacoes, (std::vector<std::string>{"Entrada 24,000", "Perdas -1,000", "Vendas -3,000", "Vendas -2,000"}));
    EXPECT_EQ(Contagem(tela.pnlTotal), "Total de registros: 4");
    // Loss rows in red, the others in the grid's colour.
    auto cor = [&](int linha) { return tela.grid->Modelo().data(tela.grid->Modelo().index(linha, 0), Qt::ForegroundRole); };
    // Column 0's foreground: red on the loss row, and no value on the others, so the grid's own
    // colour applies.
    EXPECT_EQ(cor(1).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(cor(0).isValid());
    // The product and the period's balances beside the grid, whatever row is
    // current: they add up what the grid lists (24 in, 1 + 3 + 2 out).
    const struct {
        QDate ini;
        const char* anterior;
        const char* entradas;
        const char* saidas;
        const char* final;
    } periodos[] = {{QDate(2024, 5, 9), "0,000", "24,000", "6,000", "18,000"},
                    {QDate(2024, 5, 10), "24,000", "0,000", "6,000", "18,000"},
                    {QDate(2024, 5, 11), "20,000", "0,000", "2,000", "18,000"}};
    for (const auto& p : periodos) {
        tela.edataini->setDate(p.ini);
        tela.btnFiltrarClick();
        // The first and last rows are both checked, so the labels must not depend on the current
        // row.
        for (int linha : {0, tela.grid->Modelo().rowCount() - 1}) {
            tela.grid->SelecionaLinha(linha);
            EXPECT_EQ(tela.lblProduto->text().toStdString(), "Cerveja");
            EXPECT_EQ(tela.lblSaldoAnterior->text().toStdString(), p.anterior);
            EXPECT_EQ(tela.lblEntradas->text().toStdString(), p.entradas);
            EXPECT_EQ(tela.lblSaidas->text().toStdString(), p.saidas);
            EXPECT_EQ(tela.lblSaldoFinal->text().toStdString(), p.final) << p.ini.toString().toStdString();
        }
    }

    // A period without movements: the message, the query closed again.
    tela.edataini->setDate(QDate(2024, 6, 1));
    // June has no movements: the query is closed again, the message is shown and the product label
    // is cleared.
    tela.edatafim->setDate(QDate(2024, 6, 30));
    tela.btnFiltrarClick();
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(UltimoTexto(), "Não há dados para serem listados!");
    EXPECT_EQ(tela.lblProduto->text().toStdString(), "");

    // With an empty code the filter only asks for one.
    tela.edtCodigo->clear();
    tela.btnFiltrarClick();
    EXPECT_EQ(UltimoTexto(), "Informe o código do produto!");
    tela.close();
    // Closing leaves the movement query closed.
    EXPECT_FALSE(q.Active());
}

} // namespace
