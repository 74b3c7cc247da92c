#pragma once
// Small byte-level text helpers shared by the XML layer. Case changes touch
// ASCII letters only, so UTF-8 sequences and byte positions stay as they are.
#include <charconv>
#include <string>
#include <string_view>

namespace fiscstr {

// Without leading and trailing blanks and control characters (bytes <= 32).
std::string Trim(std::string_view s);
std::string Upper(std::string_view s);
std::string Lower(std::string_view s);
// Only the characters 0-9.
std::string ApenasNumeros(std::string_view s);
bool SoNumeros(std::string_view s);  // non-empty and digits only
// "0" in front until the text has `size` characters; a longer text unchanged.
std::string PoeZeros(std::string_view s, size_t size);
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);
// Characters [inicio, inicio+n) counted from 1, cut to what exists.
std::string_view Copia(std::string_view s, size_t inicio, size_t n);
// The number written at 1-based `pos` with `len` characters; raises
// EConvertError when it is not one (a missing part included).
int NumeroNaPosicao(std::string_view s, size_t pos, size_t len);
// The integer the text's digits make (other characters ignored); 0 when
// there are none or they do not fit in Int.
template <class Int>
Int InteiroDosDigitos(std::string_view s) {
    const std::string d = ApenasNumeros(s);
    Int v = 0;
    auto [p, ec] = std::from_chars(d.data(), d.data() + d.size(), v);
    return ec == std::errc() && p == d.data() + d.size() ? v : 0;
}
// A file's bytes, unchanged; empty when it cannot be read.
std::string BytesDoArquivo(const std::string& caminho);
// Text of a file as lines, each followed by CR LF (a UTF-8 byte-order mark
// dropped, bytes that are not UTF-8 read as Windows-1252). Raises Exception
// when the file cannot be opened.
std::string CarregarLinhasCRLF(const std::string& caminho);
// The same over text already read.
std::string LinhasCRLF(std::string_view texto);
// The UTF-8 encoding of a code point.
std::string CodePointToUtf8(char32_t cp);

} // namespace fiscstr
