#pragma once
// Measures of texts in millimetres, independent of the screen, for laying
// out bands; and the fonts of the reports ("Arial" is drawn with Liberation
// Sans and "Lucida Console" with DejaVu Sans Mono). Needs a QGuiApplication.
#include <QFont>

#include <string>

class TReportMetrics {
public:
    static QFont Fonte(const char* familia = "Arial", double pontos = 9, bool negrito = false);
    static double LarguraTexto(const QFont& fonte, const std::string& texto);
    // Height of the text in a box `largura` wide (wrapped at words when
    // `quebra`), at least one line.
    static double AlturaTexto(const QFont& fonte, const std::string& texto, double largura, bool quebra);
};
