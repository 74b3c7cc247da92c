// The banded report engine over an in-memory source: layout, groups and
// totals, page breaks and numbering, receipt pages as tall as their content,
// visibility and before-print events, and every output read back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/report/Report.h"
#include "platform/report/ReportExportFilter.h"
#include "platform/report/ReportMemSource.h"
#include "platform/report/ReportMetrics.h"
#include "tests/platform/ui/ModalDriver.h"
#include "tests/support/Arquivos.h"
#include "tests/support/SaidaComando.h"
#include "tests/support/LeituraPdf.h"
#include "tests/support/Plantio.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own temporary folder and reads PDFs back through shared helpers that return
// the extracted text, the page size in points and the page count.
class RelatorioTest : public ::testing::Test {
protected:
    std::string Texto(const std::string& pdf) { return TextoPdf(pdf); }
    // Page size in points: {width, height}.
    std::pair<double, double> Tamanho(const std::string& pdf) { return TamanhoPdf(pdf); }
    int Paginas(const std::string& pdf) { return PaginasPdf(pdf); }

    TempDir dir_;
    // pasta_ is built from dir_ in its initializer, which works only because dir_ is declared
    // first and so is constructed first; swapping the two members would read a TempDir that is not
    // built yet. The trailing slash lets tests simply append file names.
    const std::string pasta_ = dir_.Path().string() + "/";
};


// Sales grouped by day: DATA, PRODUTO, QTDE, TOTAL.
TReportMemSource Vendas(int dias, int porDia) {
    // TOTAL's raw value 12345600 prints as 1.234,56, so raw values carry four decimals and each
    // further item adds 0,01: one day of three items sums 1.234,56 + 1.234,57 + 1.234,58 =
    // 3.703,71. QTDE is i+1 at three decimals (1,000), dates start at 10/03/2024 and move one day
    // per d, and d*100+i keeps product names unique.
    TReportMemSource v({"DATA", "PRODUTO", "QTDE", "TOTAL"});
    for (int d = 0; d < dias; ++d)
        for (int i = 0; i < porDia; ++i)
            v.Adiciona({TReportValue::Data(EncodeDate(2024, 3, 10 + d)), "Produto " + std::to_string(d * 100 + i),
                        TReportValue(Currency(i + 1), 3), TReportValue(Currency::FromRaw(12345600 + i * 100))});
    return v;
}

// A list: page header with the page number, groups by day with their sums.
struct Lista {
    // Builds the whole layout over the given source; every test keeps that source alive for the
    // whole life of its Lista, since Secao receives it by pointer.
    explicit Lista(TReportDataSource& fonte) {
        r.NomeDocumento = "Lista";
        r.CabecalhoPagina(8).Texto({0, 0, 190, 8}, "LISTAGEM DE TESTE", Qt::AlignCenter);
        auto& pag = r.RodapePagina(6);
        // The two tokens are replaced at output by the current page number and the total page
        // count, which gives "Página 1 de 1" on a list that fits on one page.
        pag.Texto({0, 0, 190, 6},
                  std::string("Página ") + TReportDocument::TokenPagina + " de " + TReportDocument::TokenTotalPaginas,
                  Qt::AlignRight | Qt::AlignVCenter);
        auto& s = r.Secao(&fonte);
        auto& col = s.CabecalhoColunas(6);
        col.Texto({0, 0, 80, 6}, "PRODUTO");
        col.Texto({100, 0, 30, 6}, "QTDE", Qt::AlignRight | Qt::AlignVCenter);
        col.Texto({140, 0, 50, 6}, "TOTAL", Qt::AlignRight | Qt::AlignVCenter);
        auto& g = s.Grupo(fonte.Campo("DATA"));
        // The "#" in the label is where the formatted value goes, so the header prints "Data:
        // 10/03/2024".
        g.Cabecalho(6).Campo({0, 0, 80, 6}, fonte.Campo("DATA"), TReportFormat::Data(), Qt::AlignLeft | Qt::AlignVCenter,
                             "Data: #");
        // The expected output shows that this total, created with 0 as its second argument,
        // restarts each day (3.703,71 on both days), while somaGeral runs over the whole section
        // (7.407,42 for two days).
        auto& somaDia = s.Total(fonte.Campo("TOTAL"), 0);
        auto& somaGeral = s.Total(fonte.Campo("TOTAL"));
        auto& d = s.Detalhe(5);
        d.Campo({0, 0, 80, 5}, fonte.Campo("PRODUTO"));
        d.Campo({100, 0, 30, 5}, fonte.Campo("QTDE"), TReportFormat::Numero(3), Qt::AlignRight | Qt::AlignVCenter);
        d.Campo({140, 0, 50, 5}, fonte.Campo("TOTAL"), TReportFormat::Numero(2), Qt::AlignRight | Qt::AlignVCenter);
        g.Rodape(6).Campo({60, 0, 130, 6}, somaDia.CampoSoma(), TReportFormat::Numero(2),
                          Qt::AlignRight | Qt::AlignVCenter, "Total do dia: #");
        s.Rodape(6).Campo({60, 0, 130, 6}, somaGeral.CampoSoma(), TReportFormat::Moeda(),
                          Qt::AlignRight | Qt::AlignVCenter, "Total geral: #");
        // An empty format prints the count as a plain number: 6 for two days of three items.
        s.Rodape(6).Campo({60, 0, 130, 6}, somaGeral.CampoContagem(), {}, Qt::AlignRight | Qt::AlignVCenter,
                          "Listados: #");
    }
    TReport r;
};

// One regex with [\s\S]* gaps checks only the relative order of the parts. With no page setup the
// page is A4, 210 × 297 mm, converted to points by kPontosPorMm and checked within one point.
TEST_F(RelatorioTest, GruposTotaisEFormatosPtBr) {
    auto fonte = Vendas(2, 3);
    Lista l(fonte);
    l.r.SalvarPDF(pasta_ + "lista.pdf");
    std::string t = Texto(pasta_ + "lista.pdf");
    // Order: page header, column header, day 1, its lines and total, day 2 ...
    std::regex ordem(R"(LISTAGEM DE TESTE[\s\S]*PRODUTO\s+QTDE\s+TOTAL[\s\S]*Data: 10/03/2024[\s\S]*)"
                     R"(Produto 0\s+1,000\s+1\.234,56[\s\S]*Produto 2\s+3,000\s+1\.234,58[\s\S]*)"
                     R"(Total do dia: 3\.703,71[\s\S]*Data: 11/03/2024[\s\S]*Total do dia: 3\.703,71[\s\S]*)"
                     R"(Total geral: R\$ 7\.407,42[\s\S]*Listados: 6[\s\S]*Página 1 de 1)");
    EXPECT_TRUE(std::regex_search(t, ordem)) << t;
    auto [w, h] = Tamanho(pasta_ + "lista.pdf");
    EXPECT_NEAR(w, 210 * kPontosPorMm, 1);
    EXPECT_NEAR(h, 297 * kPontosPorMm, 1);
}

TEST_F(RelatorioTest, QuebraDePaginaRepeteCabecalhosENumera) {
    // 120 detail lines of 5 mm take 600 mm before any headers, so they cannot fit on fewer than
    // three A4 pages. Each day sums 40 × 1.234,56 + 0,01 × (0 + … + 39) = 49.382,40 + 7,80 =
    // 49.390,20, and three days give 148.170,60.
    auto fonte = Vendas(3, 40);  // 120 lines of 5 mm: three pages
    Lista l(fonte);
    l.r.SalvarPDF(pasta_ + "longa.pdf");
    int n = Paginas(pasta_ + "longa.pdf");
    ASSERT_GE(n, 3);
    std::string t = Texto(pasta_ + "longa.pdf");
    std::vector<std::string> paginas;
    std::stringstream s(t);
    // The extracted text is split on form feeds, taken as page separators; blank chunks, such as
    // the one after the last separator, are dropped so the number of chunks can equal the PDF's
    // page count.
    for (std::string p; std::getline(s, p, '\f');)
        if (p.find_first_not_of(" \n") != std::string::npos) paginas.push_back(p);
    ASSERT_EQ(static_cast<int>(paginas.size()), n);
    // Each page must repeat both the page header and the column header, and must number itself as
    // page i+1 of n.
    for (int i = 0; i < n; ++i) {
        EXPECT_NE(paginas[i].find("LISTAGEM DE TESTE"), std::string::npos);
        EXPECT_TRUE(std::regex_search(paginas[i], std::regex(R"(PRODUTO\s+QTDE\s+TOTAL)"))) << "página " << i + 1;
        EXPECT_NE(paginas[i].find("Página " + std::to_string(i + 1) + " de " + std::to_string(n)), std::string::npos);
    }
    EXPECT_NE(t.find("Total geral: R$ 148.170,60"), std::string::npos);
    EXPECT_NE(t.find("Listados: 120"), std::string::npos);
}

// A receipt roll: 80 mm wide, one page as tall as the bands printed.
TEST_F(RelatorioTest, BobinaTemAlturaDoConteudo) {
    // Builds a fresh report for each row count and returns the page height converted back to
    // millimetres.
    auto alturaCom = [&](int linhas) {
        TReportMemSource itens({"PRODUTO", "TOTAL"});
        for (int i = 0; i < linhas; ++i) itens.Adiciona({"Item " + std::to_string(i), TReportValue(Currency(i))});
        TReport r;
        r.Pagina = TReportPageSetup::Bobina(80);
        r.Pagina.MargemEsquerda = 2;
        r.Pagina.MargemSuperior = r.Pagina.MargemDireita = r.Pagina.MargemInferior = 4;
        r.Titulo(10).Texto({0, 0, r.LarguraUtil(), 10}, "CUPOM", Qt::AlignCenter);
        auto& d = r.Secao(&itens).Detalhe(5);
        d.Campo({0, 0, 40, 5}, itens.Campo("PRODUTO"));
        d.Campo({40, 0, 34, 5}, itens.Campo("TOTAL"), TReportFormat::Numero(2), Qt::AlignRight | Qt::AlignVCenter);
        std::string pdf = pasta_ + "cupom" + std::to_string(linhas) + ".pdf";
        r.SalvarPDF(pdf);
        EXPECT_EQ(Paginas(pdf), 1);
        auto [w, h] = Tamanho(pdf);
        EXPECT_NEAR(w, 80 * kPontosPorMm, 1);
        return h / kPontosPorMm;
    };
    // Expected height is top margin 4 + title 10 + rows × 5 + bottom margin 4: 33 mm for 3 rows
    // and 518 mm for 100, still on a single page, so the roll is never cut at a fixed page height.
    EXPECT_NEAR(alturaCom(3), 4 + 10 + 3 * 5 + 4, 0.5);
    EXPECT_NEAR(alturaCom(100), 4 + 10 + 100 * 5 + 4, 0.5);
}

TEST_F(RelatorioTest, VisibilidadeEventosEMemoQueCresce) {
    TReportMemSource linhas({"PRODUTO", "OBS"});
    linhas.Adiciona({"Pizza", "sem cebola"});
    linhas.Adiciona({"Suco", ""});
    TReport r;
    r.Pagina = TReportPageSetup::Bobina(80);
    r.Pagina.MargemSuperior = r.Pagina.MargemInferior = 0;
    auto& s = r.Secao(&linhas);
    auto& d = s.Detalhe(20);
    d.Campo({0, 0, 60, 5}, linhas.Campo("PRODUTO"));
    auto& obs = d.Campo({0, 5, 60, 5}, linhas.Campo("OBS"));
    // Runs before each detail row is drawn and reads the current row through linhas.Valor. It
    // sets, row by row, whether the OBS field shows and how tall the band is: "Pizza" gets 35 mm
    // and "Suco", whose OBS is empty, gets 20 mm.
    d.AntesImprimir = [&](TReportBand& b) {
        bool tem = !linhas.Valor("OBS").AsString().empty();
        obs.Visivel = [tem] { return tem; };
        b.Altura = tem ? 35 : 20;
    };
    // A footer whose Visivel always returns false takes no band: it is absent from the page's
    // bands, from its items and from the total height.
    auto& oculta = s.Rodape(7);
    oculta.Texto({0, 0, 60, 7}, "NUNCA");
    oculta.Visivel = [] { return false; };
    // A summary band that sizes itself holds a wrapping, self-sizing text: 40 x's followed by 200
    // y's cannot fit a 30 mm width on one line, so the band grows past its nominal 4 mm.
    auto& memo = r.Resumo(4);
    memo.AutoAltura = true;
    auto& m = memo.Texto({0, 0, 30, 4}, std::string(40, 'x') + " " + std::string(200, 'y') + " fim");
    m.Quebra = m.AutoAltura = true;
    auto& vermelho = r.Resumo(5).Texto({0, 0, 60, 5}, "cor");
    // The text's own AntesImprimir may change its colour and content just before output; the last
    // item on the page must carry "trocado" in red.
    vermelho.AntesImprimir = [](TReportText& t) { t.Cor = Qt::red; t.Texto = "trocado"; };

    // Preparar lays out the pages without writing any file, so the test can read the bands and
    // items directly.
    TReportDocument doc = r.Preparar();
    ASSERT_EQ(doc.Paginas.size(), 1u);
    const auto& faixas = doc.Paginas[0].Faixas;
    ASSERT_EQ(faixas.size(), 4u);  // two details, the memo, the red text; the footer is hidden
    EXPECT_DOUBLE_EQ(faixas[0].Altura, 35);
    EXPECT_DOUBLE_EQ(faixas[1].Altura, 20);
    EXPECT_GT(faixas[2].Altura, 8);  // the memo wrapped to several lines
    std::vector<std::string> textos;
    for (const auto& i : doc.Paginas[0].Itens) textos.push_back(i.Texto);
    EXPECT_EQ(std::count(textos.begin(), textos.end(), "sem cebola"), 1);
    EXPECT_EQ(std::count(textos.begin(), textos.end(), "NUNCA"), 0);
    EXPECT_EQ(doc.Paginas[0].Itens.back().Texto, "trocado");
    EXPECT_EQ(doc.Paginas[0].Itens.back().Cor, QColor(Qt::red));
    // With zero top and bottom margins the document height is just the printed bands: 35 + 20 +
    // the memo's height + 5.
    EXPECT_NEAR(doc.Altura, 35 + 20 + faixas[2].Altura + 5, 0.01);
}

TEST_F(RelatorioTest, PrepararFechaOsDadosTambemQuandoFalha) {
    TReportMemSource fonte({"A"});
    fonte.Adiciona({1});
    TReport r;
    int antes = 0, depois = 0;
    r.AntesPreparar = [&] { ++antes; };
    r.DepoisPreparar = [&] { ++depois; };
    // A field the source lacks makes Preparar throw; AntesPreparar and DepoisPreparar still run
    // exactly once each, so DepoisPreparar is reached on the failing path too.
    r.Secao(&fonte).Detalhe(5).Campo({0, 0, 10, 5}, fonte.Campo("INEXISTENTE"));
    EXPECT_THROW(r.Preparar(), Exception);
    EXPECT_EQ(antes, 1);
    EXPECT_EQ(depois, 1);
}

TEST(FormatoRelatorio, FormatosPtBr) {
    struct Caso {
        TReportValue valor;
        TReportFormat formato;
        std::string esperado;
    } casos[] = {
        {TReportValue(Currency::FromRaw(12345678900)), TReportFormat::Numero(2), "1.234.567,89"},
        {TReportValue(Currency::FromRaw(-5000)), TReportFormat::Numero(2), "-0,50"},
        {TReportValue(Currency::FromRaw(12345678900)), TReportFormat::Moeda(), "R$ 1.234.567,89"},
        {TReportValue(Currency(2), 3), TReportFormat(), "2,000"},
        {TReportValue(42), TReportFormat::Inteiro(6), "000042"},
        {TReportValue(12.5), TReportFormat::Numero(2).Sufixo(" %"), "12,50 %"},
        {TReportValue::Data(EncodeDateTime(2024, 12, 31, 23, 59, 58)), TReportFormat(), "31/12/2024"},
        {TReportValue::Hora(EncodeTime(8, 5, 3)), TReportFormat(), "08:05:03"},
        {TReportValue::DataHora(EncodeDateTime(2024, 1, 2, 3, 4, 5)), TReportFormat::Hora(), "03:04:05"},
        {TReportValue("texto"), TReportFormat(), "texto"},
        {TReportValue(), TReportFormat::Moeda(), ""},
    };
    // Raw currency values carry four decimals (12345678900 is 1.234.567,89, -5000 is -0,50). A
    // value given 3 decimals keeps them under the default format; Inteiro(6) pads to six digits; a
    // date drops the time part; the Hora format shows only the time of a date-time; an empty value
    // prints nothing, even as currency.
    for (const auto& c : casos) EXPECT_EQ(c.formato.Formatar(c.valor), c.esperado);
}

TEST_F(RelatorioTest, ImpressoraPdfEVisualizacao) {
    auto fonte = Vendas(1, 3);
    Lista l(fonte);
    // A QPrinter set to PDF output takes the same drawing path as a real printer; the text read
    // back must hold the grand total of one day of three items, 3.703,71.
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(QString::fromStdString(pasta_ + "impresso.pdf"));
    l.r.Imprimir(impressora);
    EXPECT_NE(Texto(pasta_ + "impresso.pdf").find("Total geral: R$ 3.703,71"), std::string::npos);

    int paginasVistas = -1;
    QStringList exportacoes;
    bool maximizada = false, ajustada = false;
    double zoom = 0;
    // The callback runs once Visualizar opens the preview dialog modally. It records what the test
    // checks and then rejects the dialog, which is what lets Visualizar return.
    WhenModalShown<QPrintPreviewDialog>([&](QPrintPreviewDialog* dialogo) {
        auto* previa = dialogo->findChild<QPrintPreviewWidget*>();
        // Generates the preview pages before pageCount is read.
        previa->updatePreview();
        paginasVistas = previa->pageCount();
        // Readable as it opens: the whole screen, the page at its real size.
        maximizada = dialogo->isMaximized();
        zoom = previa->zoomFactor();
        // A checked action whose objectName starts with "fit" would mean the page is fitted to the
        // window instead of shown at 100 %.
        for (auto* a : dialogo->findChildren<QAction*>())
            if (a->objectName().startsWith("fit")) ajustada = ajustada || a->isChecked();
        // The export menu is reached through the tool button labelled "Exportar"; its entries must
        // appear in exactly the order expected below.
        for (auto* b : dialogo->findChildren<QToolButton*>())
            if (b->text() == "Exportar")
                for (auto* a : b->menu()->actions()) exportacoes << a->text();
        dialogo->reject();
    });
    l.r.Visualizar();
    EXPECT_EQ(paginasVistas, 1);
    EXPECT_TRUE(maximizada);
    EXPECT_DOUBLE_EQ(zoom, 1.0);
    EXPECT_FALSE(ajustada) << "no fitting button pressed at 100 %";
    EXPECT_EQ(exportacoes, (QStringList{"Página da Web", "Formato RichText (Word)", "Matricial",
                                        "Planilha Excel", "Documento PDF"}));
}

// A name typed without the export's extension gets it; one that has it, in
// any case, keeps it.
TEST(FiltroExportacao, NomeDigitadoGanhaAExtensao) {
    const TReportExportFilter* pdf = nullptr;
    const TReportExportFilter* xlsx = nullptr;
    // Filtros lists every export filter; pdf and xlsx are picked out by their extension.
    for (const auto& f : TReportExportFilter::Filtros()) {
        if (f->Extensao() == "pdf") pdf = f.get();
        if (f->Extensao() == "xlsx") xlsx = f.get();
    }
    ASSERT_TRUE(pdf && xlsx);
    EXPECT_EQ(xlsx->Nome(), "Planilha Excel");
    const struct {
        const TReportExportFilter* filtro;
        const char *digitado, *salvo;
    } casos[] = {
        {pdf, "/tmp/caixa", "/tmp/caixa.pdf"},
        {pdf, "/tmp/caixa.PDF", "/tmp/caixa.PDF"},
        {pdf, "/tmp/caixa.2024", "/tmp/caixa.2024.pdf"},
        {pdf, "/tmp/v1.0/caixa", "/tmp/v1.0/caixa.pdf"},
        {xlsx, "/tmp/vendas.pdf", "/tmp/vendas.pdf.xlsx"},
        {xlsx, "/tmp/vendas.xlsx", "/tmp/vendas.xlsx"},
    };
    // The extension is compared ignoring case ("caixa.PDF" is kept). Any other suffix, such as
    // ".2024" or another format's ".pdf", still gets the filter's own extension, and a dot in a
    // folder name ("v1.0") is not read as the file's extension.
    for (const auto& c : casos) EXPECT_EQ(c.filtro->ComExtensao(c.digitado), c.salvo) << c.digitado;
}

// Over three pages the column header repeated at each page top goes into
// the sheet once, where the section starts; every row and every day's total
// is there once.
TEST_F(RelatorioTest, PlanilhaDeVariasPaginasTemOCabecalhoUmaVez) {
    auto fonte = Vendas(3, 40);
    Lista l(fonte);
    // The layout must really span three pages, so the column header is repeated at least three
    // times before the export.
    ASSERT_GE(l.r.Preparar().Paginas.size(), 3u);
    l.r.SalvarXLSX(pasta_ + "longa.xlsx");
    // A Python script using openpyxl counts first-column cells by their first word: "PRODUTO" for
    // the column header, "Produto" for detail rows and "Data:" for day headers.
    const std::string contagem = SaidaComando(
        "/usr/bin/python3 -c " +
        Aspas("import sys, collections, openpyxl\n"
              "c = collections.Counter(str(r[0].value).split(' ')[0] for r in openpyxl.load_workbook(sys.argv[1])"
              ".active.iter_rows() if r[0].value is not None)\n"
              "print(c['PRODUTO'], c['Produto'], c['Data:'])\n") +
        " " + Aspas(pasta_ + "longa.xlsx"));
    // Expected: the header once, 120 detail rows and three day headers.
    EXPECT_EQ(contagem, "1 120 3\n");
}

// The sheet takes the report's name for its sheet, else its title, without
// the characters a sheet name cannot hold and cut at the 31 characters a
// spreadsheet program accepts (counted in characters, not bytes).
TEST_F(RelatorioTest, PlanilhaTemONomeDoRelatorio) {
    auto fonte = Vendas(1, 2);
    // In the third case, removing ':', '/', '[', ']', '*', '?' and '\' leaves "Vendas marçoabril
    // loja    çãé de um período longo", with four spaces where the marks stood. Its first 31
    // characters end at "çãé d", while a cut at 31 bytes would end sooner because ç, ã and é take
    // two bytes each. In the last case nothing usable is left, so the name falls back to
    // "Relatório".
    const struct {
        std::string folha, titulo, esperado;
    } casos[] = {
        {"Caixa 12", "Relatório do Caixa", "Caixa 12"},
        {"", "Lista", "Lista"},
        {"", "Vendas: março/abril [loja] * ? \\ çãé de um período longo", "Vendas marçoabril loja    çãé d"},
        {"", "'[]'", "Relatório"},
    };
    // Each case builds a new Lista over the same source and writes over the same file.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.titulo);
        Lista l(fonte);
        l.r.NomeFolha = c.folha;
        l.r.NomeDocumento = c.titulo;
        const std::string arquivo = pasta_ + "nome.xlsx";
        l.r.SalvarXLSX(arquivo);
        // PYTHONIOENCODING makes Python print UTF-8, so accented sheet names compare byte for byte
        // with the expected std::string.
        EXPECT_EQ(SaidaComando("PYTHONIOENCODING=utf-8 /usr/bin/python3 -c " +
                               Aspas("import sys, openpyxl\nprint(openpyxl.load_workbook(sys.argv[1]).active.title)") +
                               " " + Aspas(arquivo)),
                  c.esperado + "\n");
    }
}

TEST_F(RelatorioTest, Exportacoes) {
    auto fonte = Vendas(1, 2);
    Lista l(fonte);

    l.r.SalvarXLSX(pasta_ + "lista.xlsx");
    // unzip -p reads the sheet XML and the shared-string table straight out of the xlsx archive
    // without unpacking it.
    std::string folha = SaidaComando("unzip -p " + Aspas(pasta_ + "lista.xlsx") + " xl/worksheets/sheet1.xml");
    std::string textos = SaidaComando("unzip -p " + Aspas(pasta_ + "lista.xlsx") + " xl/sharedStrings.xml");
    // Header row, the group's header, one row per detail line with its
    // numbers as numbers, the group's and the section's totals under their
    // column with their labels beside them; no page header or footer.
    EXPECT_NE(textos.find("PRODUTO"), std::string::npos);
    EXPECT_NE(textos.find("Produto 1"), std::string::npos);
    EXPECT_NE(textos.find("Data: 10/03/2024"), std::string::npos);
    EXPECT_EQ(textos.find("LISTAGEM DE TESTE"), std::string::npos);
    EXPECT_EQ(textos.find("Página"), std::string::npos);
    // For one day of two items the rows are: 1 header, 2 day header, 3 and 4 details (B3 holds
    // quantity 1, C4 holds 1.234,57), 5 day total and 6 grand total, both 1.234,56 + 1.234,57 =
    // 2.469,13, then 7 the count, 2. Nothing is written in row 8.
    EXPECT_TRUE(std::regex_search(folha, std::regex(R"(<c r="B3"[^>]*><v>1</v>)"))) << folha;
    EXPECT_TRUE(std::regex_search(folha, std::regex(R"(<c r="C4"[^>]*><v>1234\.57</v>)"))) << folha;
    for (const char* total : {"C5", "C6"})
        EXPECT_TRUE(std::regex_search(folha, std::regex(std::string("<c r=\"") + total + R"("[^>]*><v>2469\.13</v>)")))
            << total << folha;
    EXPECT_TRUE(std::regex_search(folha, std::regex(R"(<c r="C7"[^>]*><v>2</v>)"))) << folha;
    for (const char* rotulo : {"Total do dia:", "Total geral:", "Listados:"})
        EXPECT_NE(textos.find(rotulo), std::string::npos) << rotulo << textos;
    EXPECT_EQ(folha.find("r=\"A8\""), std::string::npos);

    // Unlike the sheet, the HTML keeps the page footer text, so "Página 1 de 1" is there, and it
    // declares UTF-8.
    l.r.SalvarHTML(pasta_ + "lista.html");
    std::string html = LerArquivo(pasta_ + "lista.html");
    EXPECT_NE(html.find("Data: 10/03/2024"), std::string::npos);
    EXPECT_NE(html.find("Página 1 de 1"), std::string::npos);
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);

    l.r.SalvarRTF(pasta_ + "lista.rtf");
    std::string rtf = LerArquivo(pasta_ + "lista.rtf");
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(rtf.find("P\\u225?gina 1 de 1"), std::string::npos);
    EXPECT_NE(rtf.find("\\tqr"), std::string::npos);

    l.r.SalvarTexto(pasta_ + "lista.txt");
    std::string txt = LerArquivo(pasta_ + "lista.txt");
    // Right-aligned columns end at the same character column.
    std::smatch a, b;
    // "Produto 0" and "Produto 1" have equal width, and so do their numbers, so equal match
    // lengths mean both rows were padded to the same character columns.
    ASSERT_TRUE(std::regex_search(txt, a, std::regex(R"(Produto 0 +1,000 +1\.234,56)")));
    ASSERT_TRUE(std::regex_search(txt, b, std::regex(R"(Produto 1 +2,000 +1\.234,57)")));
    EXPECT_EQ(a.str().size(), b.str().size());
}

// Every export (the per-user cash among the reports) is this user's alone:
// 0600 under any umask, replacing another user's link or file at its name,
// never written through.
TEST_F(RelatorioTest, ExportacoesSaoSoDoUsuario) {
    auto fonte = Vendas(1, 2);
    Lista l(fonte);
    const struct {
        const char* arquivo;
        std::function<void(const std::string&)> salva;
        const char* inicio;
    } casos[] = {
        {"lista.xlsx", [&](const std::string& a) { l.r.SalvarXLSX(a); }, "PK"},
        {"lista.pdf", [&](const std::string& a) { l.r.SalvarPDF(a); }, "%PDF"},
        {"lista.html", [&](const std::string& a) { l.r.SalvarHTML(a); }, "<!DOCTYPE html>"},
        {"lista.rtf", [&](const std::string& a) { l.r.SalvarRTF(a); }, "{\\rtf1"},
        {"lista.txt", [&](const std::string& a) { l.r.SalvarTexto(a); }, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const std::string arquivo = pasta_ + c.arquivo;
        // ConfereGravacaoPrivada runs each save under the conditions listed above. The check then
        // requires the format's signature at the start ("PK" for the xlsx zip, "%PDF", the HTML
        // doctype, "{\rtf1") and a non-empty file; plain text has no signature, so only its size
        // is checked.
        ConfereGravacaoPrivada(arquivo, [&] { c.salva(arquivo); },
                               [&](const fs::path& p) {
                                   EXPECT_TRUE(LerArquivo(p).starts_with(c.inicio));
                                   EXPECT_NE(LerArquivo(p).size(), 0u);
                               });
    }
}

TEST_F(RelatorioTest, ArquivoQueNaoPodeSerGravado) {
    TReport r;
    r.Resumo(5).Texto({0, 0, 10, 5}, "x");
    // A folder already at the target name makes SalvarPDF throw Exception instead of replacing it;
    // a path whose parent folders do not exist yet succeeds by creating them.
    fs::create_directory(pasta_ + "pasta.pdf");
    EXPECT_THROW(r.SalvarPDF(pasta_ + "pasta.pdf"), Exception);
    r.SalvarPDF(pasta_ + "nova/sub/r.pdf");  // a missing folder is created
    EXPECT_TRUE(fs::exists(pasta_ + "nova/sub/r.pdf"));
}

} // namespace

namespace {

// A picture keeps its pixels (one per QR module) and is scaled into its box.
TEST_F(RelatorioTest, ImagemNitidaNaCaixa) {
    // A 21 × 21 one-bit image, white with a black diagonal, one pixel per module.
    auto modulo = std::make_shared<QImage>(21, 21, QImage::Format_Mono);
    modulo->fill(1);
    for (int i = 0; i < 21; ++i) modulo->setPixel(i, i, 0);
    TReport r;
    r.Pagina = TReportPageSetup::Bobina(80);
    auto& img = r.Resumo(40).Imagem({20, 0, 34, 34});
    img.Imagem = modulo;
    // Suave false asks for scaling without smoothing; the prepared item must carry the flag
    // through.
    img.Suave = false;
    TReportDocument doc = r.Preparar();
    ASSERT_EQ(doc.Paginas[0].Itens.size(), 1u);
    EXPECT_FALSE(doc.Paginas[0].Itens[0].Suave);
    r.SalvarPDF(pasta_ + "qr.pdf");
    // pdfimages must list one image on page 1 at 21 × 21 pixels, so the PDF embeds the original
    // pixels and the image is scaled to its 34 mm box when drawn, not resampled.
    std::string lista = SaidaComando("pdfimages -list " + Aspas(pasta_ + "qr.pdf"));
    EXPECT_TRUE(std::regex_search(lista, std::regex(R"(\n\s+1\s+0\s+\w+\s+21\s+21\s)"))) << lista;
}

} // namespace

namespace {

// An italic text is drawn from its upright face, slanted: its lines (broken
// where they do not fit, and at line ends) fall where the upright text's
// fall, and the PDF carries no italic face.
TEST_F(RelatorioTest, ItalicoSaiDaFaceRetaInclinada) {
    // Builds the same right-aligned, wrapping, bold Arial title with italic on or off, and returns
    // the PDF's path.
    auto salva = [&](bool italico, const std::string& nome) {
        TReport r;
        r.Pagina = TReportPageSetup::Bobina(80);
        // The 60 mm width forces a break after "ponto de", and the newline in the text forces
        // another before "fim".
        TReportText& t = r.Titulo(30).Texto({0, 0, 60, 30}, "Emitido pelo sistema de ponto de venda para bares\nfim",
                                            Qt::AlignRight | Qt::AlignVCenter);
        t.Fonte = TReportMetrics::Fonte("Arial", 9, true);
        t.Fonte.setItalic(italico);
        t.Quebra = true;
        const std::string pdf = pasta_ + nome;
        r.SalvarPDF(pdf);
        return pdf;
    };
    const std::string italico = salva(true, "italico.pdf"), reto = salva(false, "reto.pdf");
    const std::string texto = Texto(italico);
    EXPECT_TRUE(std::regex_search(texto, std::regex(R"(Emitido pelo sistema de ponto de\s+venda para bares\s+fim)")))
        << texto;
    // Identical extracted text for both PDFs means the slant moved no line break.
    EXPECT_EQ(texto, Texto(reto));
    // pdffonts lists the embedded faces: the bold face must be there and no italic face, since the
    // slant is drawn from the upright face.
    const std::string faces = SaidaComando("pdffonts " + Aspas(italico));
    EXPECT_NE(faces.find("Bold"), std::string::npos) << faces;
    EXPECT_EQ(faces.find("Italic"), std::string::npos) << faces;
}

} // namespace
