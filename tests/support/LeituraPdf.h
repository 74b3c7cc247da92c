#pragma once
// Reading a PDF back with poppler's tools and zbar: its text laid out as on
// the page, its page size and count, and the QR codes of its first page.
#include <string>
#include <utility>

std::string TextoPdf(const std::string& pdf);
// Page size of the first page in points: {width, height}.
std::pair<double, double> TamanhoPdf(const std::string& pdf);
int PaginasPdf(const std::string& pdf);
// The height in points of the shortest word box of the PDF (pdftotext's
// boxes: ascent to descent of the word's font); 0 when it has no word.
double MenorPalavraPdf(const std::string& pdf);
// The text of every QR code zbarimg finds on the first page rendered at 300 dpi.
std::string QRCodesPdf(const std::string& pdf);

inline constexpr double kPontosPorMm = 72 / 25.4;
