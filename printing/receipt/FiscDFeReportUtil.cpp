// Provides the drawing helpers that the receipt layouts call: printer setup and the optional print
// dialog, loading the logo from a file or from raw picture data, shrinking a font to fit,
// spreading a "|"-marked text over a width, and rendering the QR code. The spreading works in two
// layers. Espalhar lays a text out for a given character count. EspacejarTextoGrafico uses the
// monotone search PrimeiroQuePassa to find the largest count whose measured width still fits.
#define ZX_USE_UTF8 1
#include "printing/receipt/FiscDFeReportUtil.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "fiscal/base/FiscStrUtil.h"
#include "platform/Utf8.h"
#include "platform/report/ReportMetrics.h"
#include "printing/receipt/FiscDFeReport.h"

namespace DFeReportUtil {

namespace {

// This is 96 pixels per inch over 25.4 mm per inch; Mm divides by it, so 302 pixels give about
// 79.9 mm.
constexpr double kPixelsPorMm = 3.7795275590551181;
// zxing's levels 3 and 4 are the QR code's level M.
constexpr int kNivelM = 4;

// Cut to n characters, trimmed, each "|" replaced by blanks so that the whole
// text has n characters: every run equal, the rightmost ones one more.
std::string Espalhar(const std::string& texto, size_t n) {
    // The cut counts the "|" marks as characters, so n bounds the visible text plus its marks
    // before they widen.
    std::string t = fiscstr::Trim(utf8::Left(texto, n));
    const size_t separadores = static_cast<size_t>(std::count(t.begin(), t.end(), '|'));
    const size_t semSeparadores = utf8::Length(t) - separadores;
    // With no marks, or no room left for blanks, the marks are dropped and the cut text is
    // returned as is.
    if (separadores == 0 || n <= semSeparadores) {
        t.erase(std::remove(t.begin(), t.end(), '|'), t.end());
        return t;
    }
    // Example: "A|B|C" with n 8 has 3 visible characters and 2 marks, so 5 blanks, base 2 and one
    // extra. The first mark gets 2 blanks and the second 3, giving "A  B   C".
    const size_t brancos = n - semSeparadores, base = brancos / separadores, extras = brancos % separadores;
    std::string r;
    size_t visto = 0;
    for (char c : t) {
        if (c != '|') {
            r += c;
            continue;
        }
        ++visto;
        // The last `extras` marks each take one blank more, so the remainder of the division lands
        // on the right.
        r += std::string(base + (visto > separadores - extras ? 1 : 0), ' ');
    }
    return r;
}

}  // namespace

double Mm(double pixels) { return pixels / kPixelsPorMm; }

void AjustarImpressora(QPrinter& impressora, const TFiscDFeReport& AConfig) {
    // Zero copies means the printer is left as the system set it up.
    if (AConfig.NumCopias() <= 0) return;
    const QString nome = QString::fromStdString(AConfig.Impressora);
    // A name the system does not know is ignored, and the current printer is kept.
    if (!nome.isEmpty() && nome != impressora.printerName() && !QPrinterInfo::printerInfo(nome).isNull())
        impressora.setPrinterName(nome);
    impressora.setDuplex(QPrinter::DuplexNone);
    if (impressora.copyCount() != AConfig.NumCopias()) impressora.setCopyCount(AConfig.NumCopias());
}

bool ConfirmarImpressora(QPrinter& impressora, const TFiscDFeReport& AConfig) {
    // With a preview shown, printing goes through the preview, so no dialog opens here.
    if (!AConfig.MostraSetup || AConfig.MostraPreview) return true;
    QPrintDialog dialogo(&impressora);
    return dialogo.exec() == QDialog::Accepted;
}

std::shared_ptr<const QImage> CarregarLogo(const std::string& ALogo) {
    if (fiscstr::Trim(ALogo).empty()) return nullptr;
    auto imagem = std::make_shared<QImage>();
    std::error_code erro;
    // The error_code form does not throw: any text that is not an existing regular file is taken
    // as the picture's bytes.
    if (std::filesystem::is_regular_file(ALogo, erro))
        imagem->load(QString::fromStdString(ALogo));
    else
        imagem->loadFromData(reinterpret_cast<const uchar*>(ALogo.data()), static_cast<int>(ALogo.size()));
    if (imagem->isNull()) return nullptr;
    return imagem;
}

QFont DiminuirFonteSeNecessario(QFont fonte, const std::string& texto, double largura, int TamanhoMinimo) {
    // The size never goes below one point, even when the minimum given is 0 or negative.
    const int minimo = std::max(1, TamanhoMinimo);
    while (TReportMetrics::LarguraTexto(fonte, texto) > largura && fonte.pointSizeF() > minimo)
        fonte.setPointSizeF(std::max<double>(minimo, fonte.pointSizeF() - 1));
    return fonte;
}

std::size_t PrimeiroQuePassa(std::size_t de, std::size_t ate, const std::function<bool(std::size_t)>& passa,
                             std::size_t palpite) {
    // An empty range answers with ate without calling passa.
    if (de >= ate) return ate;
    // The answer lies in [baixo, alto]; alto passes, or is ate.
    std::size_t baixo = de, alto = ate;
    // The guess is clamped into [de, ate - 1], and the halving below only tests values under alto,
    // so passa is never asked about ate itself.
    palpite = std::clamp(palpite, de, ate - 1);
    if (passa(palpite)) {
        alto = palpite;
        // The guess passes: steps of 1, 2, 4 and so on go backwards until a failing value sets
        // baixo just after it.
        for (std::size_t passo = 1; alto - baixo >= passo; passo *= 2) {
            if (!passa(alto - passo)) {
                baixo = alto - passo + 1;
                break;
            }
            alto -= passo;
        }
    } else {
        baixo = palpite + 1;
        // The guess fails: steps of 1, 2, 4 and so on go forwards. For example, answer 37 from
        // guess 30 tests 31, 33 and 37, leaving [34, 37] for the halving.
        for (std::size_t passo = 1; baixo + passo - 1 < alto; passo *= 2) {
            if (passa(baixo + passo - 1)) {
                alto = baixo + passo - 1;
                break;
            }
            baixo += passo;
        }
    }
    // Halving keeps alto as the smallest value known to pass, so alto is the answer when the range
    // closes.
    while (baixo < alto) {
        const std::size_t meio = baixo + (alto - baixo) / 2;
        if (passa(meio))
            alto = meio;
        else
            baixo = meio + 1;
    }
    return alto;
}

std::string EspacejarTextoGrafico(const std::string& AText, double largura, const QFont& AFonte) {
    // Without marks nothing is spread, and the text is only trimmed.
    if (AText.find('|') == std::string::npos) return fiscstr::Trim(AText);
    // The most characters that fit (each character more makes the text no
    // narrower); the text's own length plus one is kept even when it does
    // not fit.
    const auto passa = [&](std::size_t n) {
        return TReportMetrics::LarguraTexto(AFonte, Espalhar(AText, n)) > largura;
    };
    // The first count that overflows, less one, is the longest count that fits. Starting at the
    // length plus two makes the smallest answer the length plus one, where every mark becomes at
    // least one blank.
    return Espalhar(AText, PrimeiroQuePassa(utf8::Length(AText) + 2, SIZE_MAX, passa) - 1);
}

std::shared_ptr<const QImage> ImagemQRCode(const std::string& texto) {
    // Width and height 0 let the writer choose the smallest size, one pixel per module.
    const ZXing::BitMatrix m = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                   .setEncoding(ZXing::CharacterSet::UTF8)
                                   .setEccLevel(kNivelM)
                                   .setMargin(1)
                                   .encode(texto, 0, 0);
    // This is a one-bit picture in which colour index 1 marks a dark module.
    auto imagem = std::make_shared<QImage>(m.width(), m.height(), QImage::Format_Mono);
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x) imagem->setPixel(x, y, m.get(x, y) ? 1 : 0);
    // Index 0 is made white and index 1 black, matching the 1 written for each set module.
    imagem->setColor(0, qRgb(255, 255, 255));
    imagem->setColor(1, qRgb(0, 0, 0));
    return imagem;
}

}  // namespace DFeReportUtil
