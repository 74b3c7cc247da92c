/*
 * Measures text in millimetres on a fixed 720 dpi, 1x1 image, so results do not depend on the
 * screen. Pixel measures are converted with kMmPorPx. Fonte registers the font substitutions once
 * before building the first font.
 */
#include "platform/report/ReportMetrics.h"

#include <QFontMetricsF>
#include <QImage>
#include <QString>

namespace {

constexpr double kDpi = 720;
// One pixel is 25.4 / 720, about 0.0353 mm. This is the same resolution the PDF writer is given.
constexpr double kMmPorPx = 25.4 / kDpi;

// A fixed-resolution surface: measures do not depend on the screen.
const QImage& Superficie() {
    static const QImage imagem = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        // 720 / 0.0254 = 28346.46 dots per metre, rounded to 28346.
        i.setDotsPerMeterX(static_cast<int>(kDpi / 0.0254 + 0.5));
        i.setDotsPerMeterY(static_cast<int>(kDpi / 0.0254 + 0.5));
        return i;
    }();
    return imagem;
}

void Substituicoes() {
    // A function-local static initialiser runs once, so the substitutions are inserted only on the
    // first call.
    static const bool feito = [] {
        QFont::insertSubstitution("Arial", "Liberation Sans");
        QFont::insertSubstitution("Lucida Console", "DejaVu Sans Mono");
        return true;
    }();
    (void)feito;
}

} // namespace

QFont TReportMetrics::Fonte(const char* familia, double pontos, bool negrito) {
    Substituicoes();
    QFont f(QString::fromUtf8(familia));
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    return f;
}

double TReportMetrics::LarguraTexto(const QFont& fonte, const std::string& texto) {
    QFontMetricsF m(fonte, &Superficie());
    return m.horizontalAdvance(QString::fromStdString(texto)) * kMmPorPx;
}

double TReportMetrics::AlturaTexto(const QFont& fonte, const std::string& texto, double largura, bool quebra) {
    QFontMetricsF m(fonte, &Superficie());
    // Unwrapped or empty text is one line tall.
    if (!quebra || texto.empty()) return m.height() * kMmPorPx;
    // The 1e9 px box height leaves room for every wrapped line. The max keeps the result at least
    // one line.
    QRectF caixa(0, 0, largura / kMmPorPx, 1e9);
    QRectF r = m.boundingRect(caixa, Qt::TextWordWrap, QString::fromStdString(texto));
    return std::max(r.height(), m.height()) * kMmPorPx;
}
