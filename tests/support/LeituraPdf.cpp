/*
 * Inspects a PDF through SaidaComando with pdftotext, pdfinfo, pdftoppm and zbarimg. It gives the
 * text by layout, the page size and page count, the smallest word height from the word bounding
 * boxes, and the QR codes decoded from the first page rendered at 300 dpi. Output that cannot be
 * parsed throws std::runtime_error.
 */
#include "tests/support/LeituraPdf.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <regex>
#include <stdexcept>

#include "tests/support/SaidaComando.h"

namespace {

// pdfinfo's number in the C form or with the locale's decimal comma.
double Numero(std::string texto) {
    std::replace(texto.begin(), texto.end(), ',', '.');
    double valor = 0;
    // from_chars must consume the whole text: "595,28" becomes "595.28" and gives 595.28, while
    // anything trailing throws.
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (erro != std::errc() || fim != texto.data() + texto.size()) throw std::runtime_error("número do pdfinfo: " + texto);
    return valor;
}

} // namespace

std::string TextoPdf(const std::string& pdf) { return SaidaComando("pdftotext -layout " + Aspas(pdf) + " -"); }

std::pair<double, double> TamanhoPdf(const std::string& pdf) {
    const std::string info = SaidaComando("pdfinfo " + Aspas(pdf));
    std::smatch m;
    if (!std::regex_search(info, m, std::regex(R"(Page size:\s+([\d.,]+) x ([\d.,]+) pts)")))
        throw std::runtime_error("pdfinfo sem tamanho de página: " + info);
    return {Numero(m[1]), Numero(m[2])};
}

double MenorPalavraPdf(const std::string& pdf) {
    const std::string caixas = SaidaComando("pdftotext -bbox " + Aspas(pdf) + " -");
    const std::regex palavra(R"re(<word xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">)re");
    double menor = 0;
    for (auto i = std::sregex_iterator(caixas.begin(), caixas.end(), palavra); i != std::sregex_iterator(); ++i) {
        // Height is yMax minus yMin of each word box; menor stays 0 when no word is found.
        const double altura = Numero((*i)[2]) - Numero((*i)[1]);
        if (menor == 0 || altura < menor) menor = altura;
    }
    return menor;
}

int PaginasPdf(const std::string& pdf) {
    const std::string info = SaidaComando("pdfinfo " + Aspas(pdf));
    std::smatch m;
    if (!std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))"))) throw std::runtime_error(info);
    return std::stoi(m[1]);
}

std::string QRCodesPdf(const std::string& pdf) {
    const std::string base = pdf + "-pagina";
    // With -singlefile, pdftoppm writes base.png without a page-number suffix.
    SaidaComando("pdftoppm -r 300 -f 1 -l 1 -singlefile -png " + Aspas(pdf) + " " + Aspas(base));
    std::string texto;
    // Any failure of the command, not only exit code 4, yields an empty text.
    try {
        texto = SaidaComando("zbarimg --quiet --raw -Sdisable -Sqrcode.enable " + Aspas(base + ".png"));
    } catch (const std::exception&) {
        texto.clear();  // zbarimg ends with 4 when it finds nothing
    }
    // The PNG is removed even when nothing was found, since the catch keeps an exception from
    // skipping this line.
    std::filesystem::remove(base + ".png");
    while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r')) texto.pop_back();
    return texto;
}
