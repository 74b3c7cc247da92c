#pragma once
// Monochrome images for the printer: a raster form (one bit per pixel, rows
// padded to whole bytes, most significant bit leftmost, 1 = black) read from
// BMP files, Base64 BMP data or "ASCII art" of 0 and 1, and the column forms
// printer commands take.
#include <string>
#include <string_view>

// The bytes of an image file; raises EPosPrinterException "Arquivo: %s não encontrado".
std::string LerArquivoImagem(const std::string& nome);
// A BMP (1, 8, 24 or 32 bits per pixel) as raster; dark pixels (luminance
// 0.3 R + 0.59 G + 0.11 B up to 127) are black. Nothing for bytes that are no BMP.
void BmpParaRaster(std::string_view bmp, int& AWidth, int& AHeight, std::string& ARasterStr);
// A drawing in characters, one line per pixel row, "1" black and anything
// else white; false when the text does not begin with "0" and "1" (its
// first ten characters, line breaks aside, or all of a shorter text).
bool AsciiArtParaRaster(std::string_view texto, int& AWidth, int& AHeight, std::string& ARasterStr);
// Whether the raster pixel is black.
bool PixelPreto(const std::string& raster, int largura, int x, int y);
