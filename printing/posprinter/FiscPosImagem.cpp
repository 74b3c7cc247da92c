/*
 * Turns image bytes into the monochrome raster described in the header. BmpParaRaster reads the
 * BMP header fields little-endian, then walks each pixel row and marks dark pixels with Pintar.
 * AsciiArtParaRaster splits the text into lines and marks each '1'. Both converters reset their
 * outputs first, so an early return leaves zero sizes and an empty raster.
 */
#include "printing/posprinter/FiscPosImagem.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "printing/posprinter/FiscPosTipos.h"

namespace {

std::uint32_t U32(std::string_view b, size_t p) {
    // Reads past the end give 0, so a truncated header ends up with zero sizes or offsets that the
    // later checks reject.
    if (p + 4 > b.size()) return 0;
    return std::uint8_t(b[p]) | std::uint8_t(b[p + 1]) << 8 | std::uint8_t(b[p + 2]) << 16 |
           std::uint32_t(std::uint8_t(b[p + 3])) << 24;
}
std::uint16_t U16(std::string_view b, size_t p) {
    return p + 2 > b.size() ? 0 : std::uint16_t(std::uint8_t(b[p]) | std::uint8_t(b[p + 1]) << 8);
}

// Example: gray 127 gives exactly 127 and counts as dark, while gray 128 gives 128 and counts as
// light.
bool Escuro(int r, int g, int b) { return 0.3 * r + 0.59 * g + 0.11 * b <= 127; }

void Pintar(std::string& raster, int largura, int x, int y) {
    // Example: width 20 gives 3 bytes per row, so pixel x=10 sets mask 0x20 in byte y*3+1.
    int bytesLinha = (largura + 7) / 8;
    raster[size_t(y * bytesLinha + x / 8)] |= char(0x80 >> (x % 8));
}

} // namespace

std::string LerArquivoImagem(const std::string& nome) {
    std::error_code erro;
    if (!std::filesystem::is_regular_file(nome, erro)) throw EPosPrinterException("Arquivo: " + nome + " não encontrado");
    std::ifstream f(nome, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool PixelPreto(const std::string& raster, int largura, int x, int y) {
    size_t i = size_t(y * ((largura + 7) / 8) + x / 8);
    // Pixels that fall beyond the raster read as white instead of going out of bounds.
    return i < raster.size() && (std::uint8_t(raster[i]) & (0x80 >> (x % 8)));
}

void BmpParaRaster(std::string_view bmp, int& AWidth, int& AHeight, std::string& ARasterStr) {
    AWidth = AHeight = 0;
    ARasterStr.clear();
    if (bmp.size() < 54 || bmp.substr(0, 2) != "BM") return;
    std::uint32_t dados = U32(bmp, 10), cabecalho = U32(bmp, 14);
    int w = int(U32(bmp, 18)), h = int(U32(bmp, 22));
    int bpp = U16(bmp, 28);
    bool deCimaParaBaixo = h < 0;
    if (h < 0) h = -h;
    if (w <= 0 || h <= 0 || (bpp != 1 && bpp != 8 && bpp != 24 && bpp != 32)) return;
    // The palette follows the 14-byte file header and the info header, whose size the file states.
    // Each entry takes 4 bytes, blue first.
    size_t paleta = 14 + cabecalho;
    // Rows are padded to 4 bytes. Example: w=10 at 24 bpp gives (240+31)/32*4 = 32 bytes.
    size_t bytesLinha = (size_t(w) * bpp + 31) / 32 * 4;
    // Checks that every row lies inside the data before any pixel is read, so the loop below needs
    // no per-byte bounds check.
    if (dados + bytesLinha * size_t(h) > bmp.size()) return;
    auto corPaleta = [&](int i) {
        size_t p = paleta + size_t(i) * 4;
        // A palette index outside the file counts as white.
        return p + 3 <= bmp.size() && Escuro(std::uint8_t(bmp[p + 2]), std::uint8_t(bmp[p + 1]), std::uint8_t(bmp[p]));
    };
    ARasterStr.assign(size_t((w + 7) / 8) * size_t(h), '\0');
    for (int y = 0; y < h; ++y) {
        size_t linha = dados + size_t(deCimaParaBaixo ? y : h - 1 - y) * bytesLinha;
        for (int x = 0; x < w; ++x) {
            bool preto;
            if (bpp == 1) preto = corPaleta((std::uint8_t(bmp[linha + size_t(x / 8)]) >> (7 - x % 8)) & 1);
            else if (bpp == 8) preto = corPaleta(std::uint8_t(bmp[linha + size_t(x)]));
            else {
                size_t p = linha + size_t(x) * size_t(bpp / 8);
                preto = Escuro(std::uint8_t(bmp[p + 2]), std::uint8_t(bmp[p + 1]), std::uint8_t(bmp[p]));
            }
            if (preto) Pintar(ARasterStr, w, x, y);
        }
    }
    AWidth = w;
    AHeight = h;
}

bool AsciiArtParaRaster(std::string_view texto, int& AWidth, int& AHeight, std::string& ARasterStr) {
    AWidth = AHeight = 0;
    ARasterStr.clear();
    int vistos = 0;  // the first ten characters, line breaks aside
    // Only the first ten non-break characters decide the format, so later characters may be
    // anything and only '1' paints.
    for (size_t i = 0; i < texto.size() && vistos < 10; ++i) {
        if (texto[i] == '\r' || texto[i] == '\n') continue;
        if (texto[i] != '0' && texto[i] != '1') return false;
        ++vistos;
    }
    if (vistos == 0) return false;
    std::vector<std::string_view> linhas;
    // The loop runs to p == size, so a text ending in '\n' gains an empty last row that still
    // counts in the height. Example: "101\n01" gives width 3, height 2 and raster bytes 0xA0,
    // 0x40.
    for (size_t p = 0; p <= texto.size();) {
        size_t fim = std::min(texto.find('\n', p), texto.size());
        std::string_view l = texto.substr(p, fim - p);
        if (l.ends_with('\r')) l.remove_suffix(1);
        linhas.push_back(l);
        p = fim + 1;
    }
    for (auto l : linhas) AWidth = std::max(AWidth, int(l.size()));
    AHeight = int(linhas.size());
    if (AWidth == 0) return true;
    ARasterStr.assign(size_t((AWidth + 7) / 8) * size_t(AHeight), '\0');
    for (int y = 0; y < AHeight; ++y)
        for (int x = 0; x < int(linhas[size_t(y)].size()); ++x)
            if (linhas[size_t(y)][size_t(x)] == '1') Pintar(ARasterStr, AWidth, x, y);
    return true;
}
