/*
 * String helpers shared by the fiscal code: trimming, ASCII case changes, digit filtering, zero
 * padding, replacement, 1-based substrings and integer reads, and conversion of file text into
 * CRLF-terminated lines. Positions taken by Copia and NumeroNaPosicao start at 1, not 0.
 */
#include "fiscal/base/FiscStrUtil.h"

#include <charconv>
#include <fstream>
#include <iterator>

#include "platform/Exception.h"
#include "platform/Utf8.h"

namespace fiscstr {

// Any byte up to the space character, control characters included, counts as blank; bytes of
// multibyte UTF-8 are never trimmed because they compare above ' ' as unsigned.
std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

// Only ASCII letters change; accented letters are left as they are.
std::string Upper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

std::string ApenasNumeros(std::string_view s) {
    std::string r;
    for (char c : s)
        if (c >= '0' && c <= '9') r += c;
    return r;
}

bool SoNumeros(std::string_view s) {
    // An empty string is not numeric.
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string PoeZeros(std::string_view s, size_t size) {
    // The length is counted by utf8::Length, not in bytes; e.g. "123" with size 5 becomes "00123".
    size_t len = utf8::Length(s);
    if (len >= size) return std::string(s);
    return std::string(size - len, '0') + std::string(s);
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
    // An empty pattern would match everywhere without advancing, so the input is returned as is.
    if (from.empty()) return std::string(s);
    std::string r;
    r.reserve(s.size());
    size_t pos = 0;
    // Scanning resumes after each match, so replaced text is not searched again: ReplaceAll("aaa",
    // "aa", "b") gives "ba".
    for (size_t f; (f = s.find(from, pos)) != std::string_view::npos; pos = f + from.size()) {
        r.append(s.substr(pos, f - pos));
        r.append(to);
    }
    r.append(s.substr(pos));
    return r;
}

std::string_view Copia(std::string_view s, size_t inicio, size_t n) {
    // A start of 0 or past the end gives an empty view; a count past the end is cut by substr. The
    // result points into s, which must outlive it.
    if (inicio < 1 || inicio > s.size()) return {};
    return s.substr(inicio - 1, n);
}

int NumeroNaPosicao(std::string_view s, size_t pos, size_t len) {
    std::string_view p = pos >= 1 && pos - 1 < s.size() ? s.substr(pos - 1, len) : std::string_view();
    int v = 0;
    auto [e, ec] = std::from_chars(p.data(), p.data() + p.size(), v);
    // The whole piece must be digits, optionally with a leading '-'; e.g. ("AB0123", 3, 2) reads
    // "01" and returns 1.
    if (p.empty() || ec != std::errc() || e != p.data() + p.size())
        throw EConvertError("'" + std::string(p) + "' não é um valor inteiro válido");
    return v;
}

std::string LinhasCRLF(std::string_view texto) {
    // A UTF-8 byte-order mark is dropped before the conversion.
    if (texto.substr(0, 3) == "\xEF\xBB\xBF") texto.remove_prefix(3);
    std::string t = utf8::FromWin1252(texto);
    std::string r;
    r.reserve(t.size() + t.size() / 40);
    size_t i = 0;
    while (i < t.size()) {
        size_t f = t.find_first_of("\r\n", i);
        if (f == std::string::npos) f = t.size();
        r.append(t, i, f - i);
        // Every line, the last included, ends with CRLF; empty text yields an empty result.
        r += "\r\n";
        i = f;
        // "\r\n", "\r" and "\n" each count as one break, but "\n\r" counts as two.
        if (i < t.size() && t[i] == '\r') ++i;
        if (i < t.size() && t[i] == '\n') ++i;
    }
    return r;
}

std::string BytesDoArquivo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    // A file that cannot be opened yields an empty string, with no exception.
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string CarregarLinhasCRLF(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    if (!f) throw Exception("Não foi possível abrir o arquivo: " + caminho);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return LinhasCRLF(bytes);
}

std::string CodePointToUtf8(char32_t cp) {
    std::string r;
    if (cp < 0x80) {
        // Code points are split into 6-bit groups behind the lead byte; e.g. U+00E9 becomes 0xC3
        // 0xA9.
        r += static_cast<char>(cp);
    } else if (cp < 0x800) {
        r += static_cast<char>(0xC0 | (cp >> 6));
        r += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        r += static_cast<char>(0xE0 | (cp >> 12));
        r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        r += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        r += static_cast<char>(0xF0 | (cp >> 18));
        r += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        r += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return r;
}

} // namespace fiscstr
