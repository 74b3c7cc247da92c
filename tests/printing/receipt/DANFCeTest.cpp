// The NFC-e receipt read back from its PDF: texts with pdftotext, the page
// size with pdfinfo and the QR code with zbarimg.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QPrinter>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/base/FiscTimeZoneConf.h"
#include "fiscal/services/FiscNFe.h"
#include "fiscal/services/FiscNFe.NotaFiscal.h"
#include "fiscal/services/FiscNFe.NotasFiscais.h"
#include "fiscal/services/FiscDFeServicos.h"
#include "fiscal/services/FiscNFeQRCode.h"
#include "platform/FormatBR.h"
#include "printing/receipt/FiscDANFCeTextos.h"
#include "printing/receipt/FiscDFeReportUtil.h"
#include "printing/receipt/FiscNFeDANFCeReport.h"
#include "tests/support/LeituraPdf.h"
#include "tests/support/SaidaComando.h"
#include "tests/support/fiscal/NFeFixtures.h"

namespace fs = std::filesystem;

namespace {

// A sale of `itens` lines paid in cash and by card, with change.
std::unique_ptr<TNFe> Nota(int itens, TFiscTipoAmbiente ambiente = taHomologacao) {
    auto nota = std::make_unique<TNFe>();
    TNFe& n = *nota;
    n.infNFe.Versao = 4.00;
    n.Ide.cUF = 35;
    n.Ide.nNF = 4321;
    n.Ide.serie = 1;
    n.Ide.tpAmb = ambiente;
    n.Ide.dEmi = EncodeDateTime(2024, 5, 2, 20, 15, 30);
    // The key uses the same UF, emission date, CNPJ and number as the fields above, and the "NFe"
    // prefix is what Chave strips off again.
    n.infNFe.ID = "NFe" + GerarChaveAcesso(35, n.Ide.dEmi, "11222333000181", 1, 4321, 1, 12345678, 65);
    n.Emit.CNPJCPF = "11222333000181";
    n.Emit.xNome = "Bar do Zé Ltda";
    n.Emit.xFant = "Bar do Zé";
    n.Emit.IE = "110042490114";
    n.Emit.EnderEmit = {};
    n.Emit.EnderEmit.xLgr = "Rua Augusta";
    n.Emit.EnderEmit.nro = "1500";
    n.Emit.EnderEmit.xBairro = "Consolação";
    n.Emit.EnderEmit.xMun = "São Paulo";
    n.Emit.EnderEmit.UF = "SP";
    n.Emit.EnderEmit.CEP = 1310100;
    n.Emit.EnderEmit.fone = "1133334444";
    n.Dest.CNPJCPF = "12345678909";
    n.Dest.xNome = "João da Silva";
    Currency total;
    // Quantities cycle with i % 3 + 1: for three items they are 2, 3 and 1, so the products are
    // 25,00 + 37,50 + 12,50 and the total is 75,00, as SaleReceiptReadsBack expects.
    for (int i = 1; i <= itens; ++i) {
        TDetCollectionItem& d = n.Det.New();
        d.Prod.nItem = i;
        d.Prod.cProd = std::to_string(100 + i);
        d.Prod.cEAN = "SEM GTIN";
        // Odd items are the caipirinha and even ones the portion, so a receipt with at least one
        // item shows "Caipirinha de limão".
        d.Prod.xProd = i % 2 ? "Caipirinha de limão" : "Porção de mandioca frita";
        d.Prod.uCom = "UN";
        d.Prod.qCom = Currency(i % 3 + 1);
        d.Prod.vUnCom = 12.5;
        d.Prod.vProd = d.Prod.qCom * Currency::FromString("12.5");
        total += d.Prod.vProd;
    }
    n.Total.ICMSTot.vProd = total;
    n.Total.ICMSTot.vNF = total;
    n.Total.ICMSTot.vTotTrib = Currency::FromString("3.21");
    auto& dinheiro = n.pag.New();
    dinheiro.tPag = fpDinheiro;
    dinheiro.vPag = Currency(50);
    auto& cartao = n.pag.New();
    cartao.tPag = fpCartaoCredito;
    cartao.tBand = bcMasterCard;
    cartao.cAut = "987654";
    // The card covers the total less 40. With three items that is 75 - 40 = 35, and cash 50 plus
    // card 35 pays 85, which leaves the change of 10 set below.
    cartao.vPag = total - Currency(40);
    n.pag.vTroco = Currency(10);
    n.procNFe.nProt = "135240000012345";
    n.procNFe.cStat = 100;
    n.procNFe.dhRecbto = EncodeDateTime(2024, 5, 2, 20, 15, 35);
    n.signature.DigestValue = "q1w2e3r4t5y6u7i8o9p0a1s2d3f=";
    n.infNFeSupl.urlChave = "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta";
    TDFeServicos servicos(nullptr);
    // The QR text is computed once from the finished note, and the tests compare what zbarimg
    // decodes from the PDF against this string.
    n.infNFeSupl.qrCode = TNFeQRCode(servicos, veqr200, "0123456789ABCDEF", "000001").GetURLQRCode(n);
    return nota;
}

class DANFCe : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, which needs the writable buffer that
        // std::string::data() gives; a failed ASSERT here stops the test before anything prints.
        std::string modelo = (fs::temp_directory_path() / "pdv-danfce-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(modelo.data()));
        pasta_ = modelo + "/";
        // The process-wide time zone settings are saved before detection is switched to the UF, so
        // TearDown can restore them for the tests that follow.
        fuso_.Assign(ObterTimeZoneConf());
        ObterTimeZoneConf().ModoDeteccao(TTimeZoneModoDeteccao::tzPorUF);
        // As the program's data module sets it up.
        danfe_.ImprimeDescAcrescItem = false;
        danfe_.SetImprimeEmUmaLinha(true);
        danfe_.MargemInferior = danfe_.MargemSuperior = 0.8;
        danfe_.MargemEsquerda = 0.6;
        danfe_.MargemDireita = 0.51;
        // Every file PDF of the fixture lands in this fresh folder, so ArquivoPDF() is the folder
        // followed by the key and "-nfe.pdf", and TearDown removes it all.
        danfe_.SetPathPDF(pasta_);
    }
    void TearDown() override {
        // Restores the time zone settings saved in SetUp before the folder and its PDFs are
        // deleted.
        ObterTimeZoneConf().Assign(fuso_);
        fs::remove_all(pasta_);
    }

    std::string pasta_;
    TTimeZoneConf fuso_;
    TFiscNFeDANFCeReport danfe_;
};

// The key digits alone: the access key without its three-letter prefix, which is how the PDF file
// is named.
std::string Chave(const TNFe& n) { return n.infNFe.ID.substr(3); }

}  // namespace

TEST_F(DANFCe, SaleReceiptReadsBack) {
    const auto nota = Nota(3);
    danfe_.ImprimirDANFEPDF(nota.get());
    // Setting PDV_DANFCE_AMOSTRA to a path keeps a copy of the printed receipt for looking at by
    // hand, since the folder is deleted at tear-down.
    if (const char* copia = std::getenv("PDV_DANFCE_AMOSTRA")) fs::copy_file(danfe_.ArquivoPDF(), copia, fs::copy_options::overwrite_existing);
    EXPECT_EQ(danfe_.ArquivoPDF(), pasta_ + Chave(*nota) + "-nfe.pdf");
    const std::string texto = TextoPdf(danfe_.ArquivoPDF());
    for (const char* esperado :
         {"DOCUMENTO AUXILIAR DA NOTA FISCAL DE CONSUMIDOR ELETRÔNICA", "CNPJ: 11.222.333/0001-81 Bar do Zé Ltda",
          "Rua Augusta, 1500 Consolação - São Paulo - SP 01310-100 Fone:", "(11)3333-4444 I.E.: 110.042.490.114",
          "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO", "SEM VALOR FISCAL", "QTD. TOTAL DE ITENS", "003", "VALOR TOTAL R$",
          "75,00", "FORMA DE PAGAMENTO", "Valor Pago", "Dinheiro", "50,00", "Cartão de Crédito MasterCard", "35,00",
          "Troco R$", "10,00", "Consulte pela Chave de Acesso em", "CONSUMIDOR CPF: 123.456.789-09",
          "João da Silva", "NFC-e nº 000004321 Série 001 02/05/2024 20:15:30", "Protocolo de Autorização: 135240000012345",
          "Data de Autorização 02/05/2024 20:15:35", "Tributos Totais Incidentes(Lei Federal 12.741/12): R$ 3,21",
          "Caipirinha de limão"})
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
    EXPECT_NE(texto.find(FormatarChaveAcesso(Chave(*nota))), std::string::npos);
    // Without any discount or surcharge the receipt prints no separate amount-to-pay line.
    EXPECT_EQ(texto.find("VALOR A PAGAR"), std::string::npos);  // no adjustment
    EXPECT_EQ(QRCodesPdf(danfe_.ArquivoPDF()), nota->infNFeSupl.qrCode);
}

TEST_F(DANFCe, EightyMillimetresWideAndAsTallAsItsContent) {
    const auto uma = Nota(1), cem = Nota(100);
    danfe_.ImprimirDANFEPDF(uma.get());
    const auto [largura1, altura1] = TamanhoPdf(danfe_.ArquivoPDF());
    danfe_.ImprimirDANFEPDF(cem.get());
    const auto [largura100, altura100] = TamanhoPdf(danfe_.ArquivoPDF());
    EXPECT_NEAR(largura1, 80 * kPontosPorMm, 0.5);
    EXPECT_NEAR(largura100, 80 * kPontosPorMm, 0.5);
    // The 99 extra items must add at least 2 mm each to the page height, so the page grows with
    // its content instead of keeping a fixed size.
    EXPECT_GT(altura100, altura1 + 99 * 2 * kPontosPorMm);  // at least 2 mm a line
    // A hundred items still fit on one page, because the page is as tall as its content.
    EXPECT_EQ(PaginasPdf(danfe_.ArquivoPDF()), 1);
    EXPECT_EQ(QRCodesPdf(danfe_.ArquivoPDF()), cem->infNFeSupl.qrCode);
}

TEST_F(DANFCe, AdjustmentsSummaryAndStream) {
    // A production note, so the homologation banner must be absent (checked below).
    auto nota = Nota(2, taProducao);
    nota->Total.ICMSTot.vDesc = Currency::FromString("1.5");
    // With two items the products are 25,00 and 37,50. The discount of 1,50 is taken from the note
    // total and from the first item alone, whose net value is 25,00 - 1,50 = 23,50.
    nota->Total.ICMSTot.vNF = nota->Total.ICMSTot.vProd - Currency::FromString("1.5");
    nota->Det[0].Prod.vDesc = Currency::FromString("1.5");
    // Per-item adjustments are switched on and the one-line item layout off, so the item's
    // discount and net value lines are printed.
    danfe_.ImprimeDescAcrescItem = true;
    danfe_.SetImprimeEmUmaLinha(false);
    danfe_.ImprimirDANFEPDF(nota.get());
    std::string texto = TextoPdf(danfe_.ArquivoPDF());
    for (const char* esperado : {"Descontos R$", "-1,50", "VALOR A PAGAR R$", "Desconto", "Valor Líquido", "23,50"})
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
    EXPECT_EQ(texto.find("HOMOLOGAÇÃO"), std::string::npos);

    // The summary has no items; the stream holds a PDF and no file is written.
    std::ostringstream pdf;
    danfe_.ImprimirDANFEResumidoPDF(pdf, nota.get());
    // rfind with position 0 matches only at the start: the stream must begin with the PDF header.
    ASSERT_EQ(pdf.str().rfind("%PDF", 0), 0u);
    // TextoPdf reads from a path, so the stream's bytes are written to a file before they are read
    // back.
    std::ofstream(pasta_ + "resumo.pdf", std::ios::binary) << pdf.str();
    texto = TextoPdf(pasta_ + "resumo.pdf");
    EXPECT_EQ(texto.find("Caipirinha"), std::string::npos);
    EXPECT_NE(texto.find("VALOR A PAGAR R$"), std::string::npos);
}

TEST_F(DANFCe, CancelledAndUnsentNotes) {
    auto nota = Nota(2);
    danfe_.ImprimirEVENTOPDF(nota.get());
    std::string texto = TextoPdf(danfe_.ArquivoPDF());
    for (const char* esperado : {"DOCUMENTO CANCELADO", "CONSUMIDOR CPF: 123.456.789-09 João da Silva",
                                 "Via Estabelecimento", "Consulta via leitor de QR Code"})
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
    // Printing the cancellation event leaves the layout's Cancelada flag unset afterwards.
    EXPECT_FALSE(danfe_.Cancelada);

    // Clearing the protocol, its receipt time and the status makes the note one that was never
    // authorised, which switches the receipt to its unsent form and the company copy.
    nota->procNFe.nProt.clear();
    nota->procNFe.dhRecbto = TDateTime();
    nota->procNFe.cStat = 0;
    danfe_.ImprimirDANFEPDF(nota.get());
    texto = TextoPdf(danfe_.ArquivoPDF());
    EXPECT_NE(texto.find("NFC-E NÃO ENVIADA PARA SEFAZ"), std::string::npos);
    EXPECT_NE(texto.find("Via Empresa"), std::string::npos);
}

// The widest run of dark pixels in a row of the first page rendered at 96
// dots per inch (one pixel per report pixel), over the rows [de, ate).
int LarguraEscura(const std::string& pdf, const std::string& prefixo, int de, int ate) {
    // pdftoppm names the single page it renders prefixo-1.png, which is the file loaded next.
    SaidaComando("pdftoppm -r 96 -f 1 -l 1 -png " + Aspas(pdf) + " " + Aspas(prefixo));
    QImage pagina(QString::fromStdString(prefixo + "-1.png"));
    int maior = 0;
    // Rows beyond the rendered height are skipped, so a range taller than the page is safe to
    // pass.
    for (int y = de; y < std::min(ate, pagina.height()); ++y) {
        int corrida = 0;
        for (int x = 0; x < pagina.width(); ++x) {
            // A pixel counts as dark below gray level 100. Any lighter pixel resets the run, so
            // the result is the longest unbroken dark stretch in any row.
            corrida = qGray(pagina.pixel(x, y)) < 100 ? corrida + 1 : 0;
            maior = std::max(maior, corrida);
        }
    }
    return maior;
}

// A logo 200 × 40 pixels: scaled into the 50-pixel-high logo box by
// default (250 wide), at its own size with ExpandeLogoMarca.
TEST_F(DANFCe, LogoAtItsNaturalSizeWithExpandeLogoMarca) {
    QImage logo(200, 40, QImage::Format_RGB32);
    logo.fill(Qt::black);
    ASSERT_TRUE(logo.save(QString::fromStdString(pasta_ + "logo.png")));
    danfe_.Logo = pasta_ + "logo.png";
    auto nota = Nota(1);
    danfe_.ImprimirDANFEPDF(nota.get());
    // 200 × 40 scaled to a height of 50 keeps the aspect ratio: 200 × 50 / 40 = 250 pixels wide,
    // within 3 pixels for edge blending.
    EXPECT_NEAR(LarguraEscura(danfe_.ArquivoPDF(), pasta_ + "padrao", 0, 40), 250, 3);
    danfe_.ExpandeLogoMarca = true;
    danfe_.ImprimirDANFEPDF(nota.get());
    EXPECT_NEAR(LarguraEscura(danfe_.ArquivoPDF(), pasta_ + "natural", 0, 40), 200, 3);
}

// The logo is decoded once for a run of documents, yet each document shows
// the logo set when it is printed: other data, another file, the same file
// written anew, none.
TEST_F(DANFCe, EachDocumentOfARunCarriesTheLogoSetForIt) {
    // pdfimages -list prints two header lines before its table. Each later row gives page, number,
    // type, width and height, and only the width and height are kept, as "WxH".
    const auto imagens = [](const std::string& pdf) {
        std::set<std::string> r;
        std::istringstream lista(SaidaComando("pdfimages -list " + Aspas(pdf)));
        std::string linha;
        for (int i = 0; std::getline(lista, linha); ++i) {
            std::istringstream campos(linha);
            std::string pagina, numero, tipo, largura, altura;
            if (i >= 2 && campos >> pagina >> numero >> tipo >> largura >> altura) r.insert(largura + "x" + altura);
        }
        return r;
    };
    const auto png = [](int largura, int altura) {
        QImage imagem(largura, altura, QImage::Format_RGB32);
        imagem.fill(Qt::darkBlue);
        return imagem;
    };
    // The logo passed as PNG bytes held in memory rather than as a file name.
    const auto dados = [&](int largura, int altura) {
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        png(largura, altura).save(&b, "PNG");
        return bytes.toStdString();
    };
    // Steps three and four share this path. The fourth rewrites the file without touching Logo, so
    // the layout must notice that the same name now holds another image.
    const std::string arquivo = pasta_ + "logo.png";
    const std::function<void()> logos[] = {
        [&] { danfe_.Logo = dados(200, 40); },
        [&] { danfe_.Logo = dados(150, 50); },
        [&] {
            ASSERT_TRUE(png(120, 60).save(QString::fromStdString(arquivo)));
            danfe_.Logo = arquivo;
        },
        [&] { ASSERT_TRUE(png(90, 30).save(QString::fromStdString(arquivo))); },
        [&] { danfe_.Logo.clear(); },
    };
    // One expected size per step. The empty entry is the last step, where the logo is cleared and
    // no image should be embedded.
    const std::string esperados[] = {"200x40", "150x50", "120x60", "90x30", ""};
    auto nota = Nota(2);
    for (size_t i = 0; i < std::size(logos); ++i) {
        logos[i]();
        danfe_.ImprimirDANFEPDF(nota.get());
        const std::set<std::string> achadas = imagens(danfe_.ArquivoPDF());
        // Each document must hold its own logo size exactly once and none of the others. An empty
        // name is expected a count of zero in every document.
        for (const std::string& outro : esperados)
            EXPECT_EQ(achadas.count(outro), !outro.empty() && outro == esperados[i] ? 1u : 0u)
                << "documento " << i << ", logo " << outro;
    }
}

// The side QR block prints the consumer, number and protocol lines in bold
// and the fiscal message plain; the cancelled receipt keeps its long
// consultation line whole, in a smaller font.
TEST_F(DANFCe, SideQrBoldLinesAndTheCancelledConsultationLine) {
    auto nota = Nota(1);
    danfe_.ImprimeQRCodeLateral = true;
    danfe_.ImprimirDANFEPDF(nota.get());
    EXPECT_EQ(QRCodesPdf(danfe_.ArquivoPDF()), nota->infNFeSupl.qrCode);
    // poppler's XML: each text line, bold ones inside <b>.
    const std::string xml = SaidaComando("pdftohtml -xml -stdout -i -q " + Aspas(danfe_.ArquivoPDF()));
    auto negrito = [&](const std::string& comeco) -> std::optional<bool> {
        // rfind takes the last match, which skips the homologation lines the header prints with
        // the same words.
        const size_t p = xml.rfind(comeco);  // the last one: the header has its own homologation lines
        if (p == std::string::npos) return std::nullopt;
        // The slice runs from the <text element that opens before the match to the </text> after
        // it, so only that one line is searched for <b>.
        const size_t inicio = xml.rfind("<text", p), fim = xml.find("</text>", p);
        return xml.substr(inicio, fim - inicio).find("<b>") != std::string::npos;
    };
    EXPECT_EQ(negrito("CONSUMIDOR CPF"), true) << xml;
    EXPECT_EQ(negrito("NFC-e n"), true);
    EXPECT_EQ(negrito("Protocolo de Autoriza"), true);
    EXPECT_EQ(negrito("SEM VALOR FISCAL"), false);

    // One line, the font made smaller to fit; an address too long even at 5
    // points is broken into lines, never cut off.
    danfe_.ImprimirEVENTOPDF(nota.get());
    std::string texto = TextoPdf(danfe_.ArquivoPDF());
    // The short address fits beside its prefix on a single line, so the whole sentence is found as
    // one string.
    EXPECT_NE(texto.find("Consulte pela Chave de Acesso em " + nota->infNFeSupl.urlChave), std::string::npos) << texto;
    nota->infNFeSupl.urlChave =
        "https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica/Paginas/ConsultaPublica.aspx";
    danfe_.ImprimirEVENTOPDF(nota.get());
    texto = TextoPdf(danfe_.ArquivoPDF());
    EXPECT_NE(texto.find("Consulte pela Chave"), std::string::npos) << texto;
    EXPECT_NE(texto.find("ConsultaPublica.aspx"), std::string::npos) << texto;
}

// Every PDF operation starts by forgetting the last file: one that writes
// into a stream leaves no file name behind.
TEST_F(DANFCe, StreamPdfOperationsClearTheLastFileName) {
    auto nota = Nota(1);
    // The three stream-writing operations, each checked after a file has just been written.
    const std::function<void(std::ostream&)> operacoes[] = {
        [&](std::ostream& o) { danfe_.ImprimirDANFEPDF(o, nota.get()); },
        [&](std::ostream& o) { danfe_.ImprimirDANFEResumidoPDF(o, nota.get()); },
        [&](std::ostream& o) { danfe_.ImprimirEVENTOPDF(o, nota.get()); },
    };
    for (const auto& operacao : operacoes) {
        // A file print first, so a file name is left to be cleared by the stream operation.
        danfe_.ImprimirDANFEPDF(nota.get());
        ASSERT_FALSE(danfe_.ArquivoPDF().empty());
        std::ostringstream pdf;
        operacao(pdf);
        EXPECT_EQ(pdf.str().rfind("%PDF", 0), 0u);
        EXPECT_EQ(danfe_.ArquivoPDF(), "");
    }
}

// Printing without preview: NumCopias 0 leaves the printer as the system
// sets it up, a positive count sets the copies (and one-sided printing where
// the printer has two sides); an unknown printer name is ignored.
TEST(DANFCePrinter, CopiesAndDuplexOnlyWithACount) {
    TFiscNFeDANFCeReport d;
    // A printer name that does not exist, so the name the printer already has must stay unchanged.
    d.Impressora = "impressora-que-nao-existe";
    QPrinter padrao(QPrinter::HighResolution);
    QPrinter p(QPrinter::HighResolution);
    // Two copies stand for a count already chosen in the system's printer set-up, which a
    // NumCopias of 0 must not override.
    p.setCopyCount(2);  // as the system's printer set-up may have it
    d.SetNumCopias(0);
    DFeReportUtil::AjustarImpressora(p, d);
    EXPECT_EQ(p.copyCount(), 2);
    EXPECT_EQ(p.printerName(), padrao.printerName());
    // A positive count replaces the set-up's copies, while the unknown printer name is still not
    // applied.
    d.SetNumCopias(3);
    DFeReportUtil::AjustarImpressora(p, d);
    EXPECT_EQ(p.copyCount(), 3);
    EXPECT_EQ(p.printerName(), padrao.printerName());
}

// With MostraSetup Qt's print dialog comes before printing, also with
// NumCopias 0, and cancelling it prints nothing; with the preview on, the
// preview shows instead of the dialog.
TEST_F(DANFCe, PrintDialogOnlyWithoutPreview) {
    auto nota = Nota(1);
    // The timer can only fire while ImprimirDANFE runs an event loop, as a modal window does.
    // Every 50 ms it records the class of the active modal widget and rejects or closes it. visto
    // keeps the last class seen, or stays empty if none appeared.
    auto dialogoAberto = [&] {
        std::string visto;
        QTimer fecha;
        QObject::connect(&fecha, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) return;
            visto = w->metaObject()->className();
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            else w->close();
        });
        fecha.start(50);
        danfe_.ImprimirDANFE(nota.get());
        return visto;
    };
    danfe_.MostraSetup = true;
    danfe_.MostraPreview = false;
    danfe_.SetNumCopias(0);
    EXPECT_EQ(dialogoAberto(), "QPrintDialog");
    danfe_.MostraPreview = true;
    // With the preview on, some other modal window must appear in place of the print dialog.
    const std::string previa = dialogoAberto();
    EXPECT_FALSE(previa.empty());
    EXPECT_NE(previa, "QPrintDialog");
}

TEST_F(DANFCe, NoNoteAndNoComponent) {
    try {
        // Called with no note and no linked fiscal component, the print must throw rather than
        // print nothing.
        danfe_.ImprimirDANFEPDF();
        FAIL();
    } catch (const EFiscNFeException& e) {
        EXPECT_STREQ(e.what(), "Componente FiscNFe não atribuído");
    }
}

// The forms the receipt layout does not draw say so, naming the layout.
TEST(DANFCeSettings, FormsNotDrawnSaySo) {
    TFiscNFeDANFCeReport d;
    std::ostringstream fluxo;
    // Each case pairs the expected operation name with the call that should throw. Both
    // INUTILIZACAOPDF forms report the same name.
    const std::pair<const char*, std::function<void()>> casos[] = {
        {"ImprimirINUTILIZACAO", [&] { d.ImprimirINUTILIZACAO(); }},
        {"ImprimirINUTILIZACAOPDF", [&] { d.ImprimirINUTILIZACAOPDF(); }},
        {"ImprimirINUTILIZACAOPDF", [&] { d.ImprimirINUTILIZACAOPDF(fluxo); }},
        {"ImprimirCupomVerde", [&] { d.ImprimirCupomVerde("https://qr", "Obrigado"); }},
    };
    for (const auto& [operacao, chamada] : casos) {
        try {
            chamada();
            ADD_FAILURE() << operacao;
        } catch (const EFiscNFeException& e) {
            EXPECT_EQ(e.what(), std::string(operacao) + " não implementado em: TFiscNFeDANFCeReport");
        }
    }
    // The stream form throws before writing any bytes.
    EXPECT_TRUE(fluxo.str().empty());
}

TEST(DANFCeSettings, PdfFolderDocumentNameAndFormats) {
    TFiscNFeDANFCeReport d;
    // A layout whose path was never set falls back to a pdf/ folder.
    EXPECT_TRUE(d.PathPDF().ends_with("/pdf/"));  // never set: the program folder's pdf/
    const fs::path pasta = fs::temp_directory_path() / ("pdv-pasta." + std::to_string(::getpid()));
    fs::create_directories(pasta);
    d.SetPathPDF(pasta.string());  // an existing folder stays a folder, even with a dot
    EXPECT_EQ(d.PathPDF(), pasta.string() + "/");
    EXPECT_EQ(d.NomeDocumento(), "");
    // An empty path keeps the previous folder.
    d.SetPathPDF("");
    EXPECT_EQ(d.PathPDF(), pasta.string() + "/");
    // A path ending in a file name splits into the folder, with its trailing slash, and the
    // document name.
    d.SetPathPDF("/tmp/notas/recibo.pdf");
    EXPECT_EQ(d.PathPDF(), "/tmp/notas/");
    EXPECT_EQ(d.NomeDocumento(), "recibo.pdf");
    // A document name given with a folder moves the PDF folder too, and gains ".pdf" when it has
    // no extension.
    d.SetNomeDocumento("/tmp/outra/nota");
    EXPECT_EQ(d.NomeDocumento(), "nota.pdf");
    EXPECT_EQ(d.PathPDF(), "/tmp/outra/");
    fs::remove_all(pasta);

    // A negative copy count becomes 1, while 0 is kept and means "as the system sets it up".
    d.SetNumCopias(-1);
    EXPECT_EQ(d.NumCopias(), 1);
    d.SetNumCopias(0);
    EXPECT_EQ(d.NumCopias(), 0);
    // Decimal places are clamped to a range: a quantity to 0..4, so 7 gives 4 and -2 gives 0; a
    // unit price to at most 10, so 12 gives 10.
    d.CasasDecimais.SetqCom(7);
    EXPECT_EQ(d.CasasDecimais.qCom(), 4);
    d.CasasDecimais.SetvUnCom(12);
    EXPECT_EQ(d.CasasDecimais.vUnCom(), 10);
    d.CasasDecimais.SetqCom(-2);
    EXPECT_EQ(d.CasasDecimais.qCom(), 0);

    TFiscNFeDANFCeReport f;
    // A whole quantity prints with no decimals unless the second argument forces them. Fractions
    // get two decimals with Brazilian separators, so 1234.5 becomes "1.234,50".
    EXPECT_EQ(f.FormatarQuantidade(3), "3");
    EXPECT_EQ(f.FormatarQuantidade(2.5), "2,50");
    EXPECT_EQ(f.FormatarQuantidade(1234.5), "1.234,50");
    EXPECT_EQ(f.FormatarQuantidade(3, true), "3,00");
    f.ImprimeCodigoEan = true;
    // With EAN printing on, "SEM GTIN" is replaced by the product code with its spaces trimmed,
    // while a real barcode is kept as given.
    EXPECT_EQ(f.ManterCodigo("SEM GTIN", " 123 "), "123");
    EXPECT_EQ(f.ManterCodigo("7891234567895", "123"), "7891234567895");
    TpagCollectionItem pag;
    pag.tPag = fpCartaoCredito;
    pag.tBand = bcVisa;
    pag.cAut = "A1B2";
    // The chosen parts are joined in this order: type, brand, then " - Aut: " and the
    // authorisation code.
    f.DescricaoPagamentos = {icaTipo, icaBandeira, icaAutorizacao};
    EXPECT_EQ(f.ManterDescricaoPagamentos(pag), "Cartão de Crédito Visa - Aut: A1B2");
}

TEST(DANFCeTextos, PhonesPostcodesAndRegistrations) {
    // Leading zeros are dropped before the area code. Eleven digits form a mobile number, eight
    // digits have no area code, 0800 numbers keep their own grouping, a leading 55 becomes +55,
    // and a lone zero prints nothing.
    const std::pair<const char*, const char*> fones[] = {
        {"9633334444", "(96)3333-4444"}, {"096 3333-4444", "(96)3333-4444"}, {"11987654321", "(11)98765-4321"},
        {"33334444", "3333-4444"},        {"08001234567", "0800-123-4567"},   {"551133334444", "+55(11)3333-4444"},
        {"0", ""},
    };
    for (const auto& [entrada, saida] : fones) EXPECT_EQ(DANFCeTextos::FormatarFone(entrada), saida) << entrada;
    // A seven-digit postcode gets a leading zero, so 1310100 becomes 01310-100. A five-digit one
    // is read as the first five digits, followed by -000.
    EXPECT_EQ(DANFCeTextos::FormatarCEP(1310100), "01310-100");
    EXPECT_EQ(DANFCeTextos::FormatarCEP(88015), "88015-000");
    // A twelve-digit SP registration is grouped in threes. Text that is not twelve digits, such as
    // "isento" or "123", comes back unchanged.
    EXPECT_EQ(DANFCeTextos::FormatarIE("110042490114", "SP"), "110.042.490.114");
    EXPECT_EQ(DANFCeTextos::FormatarIE("isento", "SP"), "isento");
    EXPECT_EQ(DANFCeTextos::FormatarIE("123", "SP"), "123");
}

// The search of the item line's slot and the legend's spacing: the first
// value that passes, at the ends and in between, from any starting guess, as
// one step at a time finds.
TEST(DANFCeTextos, FirstValueThatPassesAsASteppedSearchFindsIt) {
    struct Caso {
        std::size_t de, ate, limiar;
    };
    const Caso casos[] = {{10, 999, 0},   {10, 999, 10},  {10, 999, 11},  {10, 999, 12},   {10, 999, 37},
                          {10, 999, 998}, {10, 999, 999}, {10, 999, 5000}, {10, 10, 3},    {0, 1, 0},
                          {0, 1, 1},      {7, 8, 9},      {3, 1000000, 654321}};
    for (const Caso& c : casos) {
        // Reference answer by linear scan: the first n in [de, ate) with n >= limiar, or ate when
        // none passes. So {10, 999, 37} gives 37, {10, 999, 5000} gives 999, and the empty range
        // {10, 10, 3} gives 10.
        std::size_t esperado = c.ate;
        for (std::size_t n = c.de; n < c.ate; ++n)
            if (n >= c.limiar) {
                esperado = n;
                break;
            }
        const auto passa = [&](std::size_t n) { return n >= c.limiar; };
        // The guesses include ones outside the range, 0 and ate + 7. limiar - 1 wraps to the
        // largest size_t when limiar is 0, and the result must not depend on any of them.
        for (std::size_t palpite : {std::size_t{0}, c.de + 1, c.limiar - 1, c.limiar, c.limiar + 1, c.limiar + 40,
                                    c.ate - 1, c.ate + 7})
            EXPECT_EQ(DFeReportUtil::PrimeiroQuePassa(c.de, c.ate, passa, palpite), esperado)
                << c.de << ".." << c.ate << " limiar " << c.limiar << " palpite " << palpite;
    }
}

// Linked to the fiscal component: the list's notes, its QR code and its
// line-break character.
TEST_F(DANFCe, LinkedToTheFiscalComponent) {
    const auto referencia = Nota(1);
    {
        // The component lives only in this block, so its end can be seen to unlink the layout.
        TFiscNFe nfce;
        nfce.Configuracoes().Geral().SetIdCSC("1");
        nfce.Configuracoes().Geral().SetCSC("0123456789ABCDEF");
        // Linking through the component also sets the layout's back-pointer, as the next check
        // shows.
        nfce.SetDANFE(&danfe_);
        EXPECT_EQ(danfe_.FiscNFe(), &nfce);
        for (int i = 1; i <= 3; ++i) {
            TNFe& n = nfce.NotasFiscais().Add().NFe;
            nfefixtures::NFCeItens(n, i);
        }
        // Without a note: one file per note of the list, each after its own key.
        danfe_.ImprimirDANFEPDF();
        for (int i = 0; i < 3; ++i) {
            const std::string chave = fiscstr::ApenasNumeros(nfce.NotasFiscais().Items(i).NFe.infNFe.ID);
            EXPECT_TRUE(fs::exists(pasta_ + chave + "-nfe.pdf")) << i;
        }
        // After the run, ArquivoPDF names the last note's file.
        EXPECT_EQ(danfe_.ArquivoPDF(),
                  pasta_ + fiscstr::ApenasNumeros(nfce.NotasFiscais().Items(2).NFe.infNFe.ID) + "-nfe.pdf");
        EXPECT_EQ(danfe_.IndexImpressaoIndividual, 0);

        // A note without its QR text gets the component's.
        TNFe& primeira = nfce.NotasFiscais().Items(0).NFe;
        // With its QR text cleared, the note's QR code must come from the component's own
        // GetURLQRCode.
        primeira.infNFeSupl.qrCode.clear();
        danfe_.ImprimirDANFEPDF(&primeira);
        EXPECT_EQ(QRCodesPdf(danfe_.ArquivoPDF()), nfce.GetURLQRCode(primeira));

        nfce.Configuracoes().WebServices().QuebradeLinha = "#";
        // The line-break character is read from the linked component's web-service settings.
        EXPECT_EQ(danfe_.CaractereQuebraDeLinha(), "#");
    }
    // The component is gone: the layout is unlinked.
    EXPECT_EQ(danfe_.FiscNFe(), nullptr);
    EXPECT_EQ(danfe_.CaractereQuebraDeLinha(), "|");
}

TEST(DANFCeLink, ALayoutDestroyedFirstUnlinksItself) {
    TFiscNFe nfce;
    {
        // The layout is destroyed first this time, and the component must forget it.
        TFiscNFeDANFCeReport danfe;
        nfce.SetDANFE(&danfe);
        EXPECT_EQ(nfce.DANFE(), &danfe);
    }
    EXPECT_EQ(nfce.DANFE(), nullptr);
}
