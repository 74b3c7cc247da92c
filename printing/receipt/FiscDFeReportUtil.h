#pragma once
// Drawing helpers of the receipt layouts: the logo from a file or from its
// data, a font made smaller until a text fits, the spreading of a text over
// a width at its "|" marks, and the QR code picture (one pixel per module,
// quiet zone of one module, error level M).
#include <QFont>
#include <QImage>

class QPrinter;
class TFiscDFeReport;

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class TReportText;

namespace DFeReportUtil {

// Pixels at 96 per inch to millimetres.
double Mm(double pixels);

// The printer set up from the settings: only when NumCopias is above 0 the
// named printer (when the system knows it), one-sided printing and the copies;
// with 0 the printer keeps the system's defaults.
void AjustarImpressora(QPrinter& impressora, const TFiscDFeReport& AConfig);

// Qt's print dialog for the printer when MostraSetup is on and no preview is
// shown; false when the user cancelled it (nothing is to be printed).
bool ConfirmarImpressora(QPrinter& impressora, const TFiscDFeReport& AConfig);

// The logo picture: a file name, or the picture's data itself; nothing when
// blank or unreadable.
std::shared_ptr<const QImage> CarregarLogo(const std::string& ALogo);

// The font made smaller, one point at a time, while the text is wider than
// `largura` millimetres and the size is above max(1, TamanhoMinimo).
QFont DiminuirFonteSeNecessario(QFont fonte, const std::string& texto, double largura, int TamanhoMinimo);

// The first n from `de` on, below `ate`, for which `passa(n)` holds; `ate`
// when none does. `passa` must be false up to some n and true from there on
// (a text that only widens as it grows). The search starts at `palpite` (`de`
// when not given), doubles its step away from it while the answer lies
// further, then halves the gap: a good guess costs two measures, a far
// answer a few, never one per character.
std::size_t PrimeiroQuePassa(std::size_t de, std::size_t ate, const std::function<bool(std::size_t)>& passa,
                             std::size_t palpite = 0);

// The text with each "|" widened into blanks so that, in that font, it fills
// `largura` millimetres as closely as it can without passing it.
std::string EspacejarTextoGrafico(const std::string& AText, double largura, const QFont& AFonte);

// The QR code of the text (UTF-8), black on white.
std::shared_ptr<const QImage> ImagemQRCode(const std::string& texto);

}  // namespace DFeReportUtil
