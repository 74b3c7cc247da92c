/*
 * Provides text helpers for fixed-width fields, conversion of typed numbers and dates, and
 * password checks. Widths are counted in UTF-8 characters through utf8::Length, and padding adds
 * spaces but never cuts. Old passwords were scrambled by moving each Windows-1252 byte by an
 * amount that grows with its position. ConfereSenhaGuardada checks a stored value against the
 * typed one: hashes are verified, and old values that match are handed to a callback with their
 * replacement hash.
 */
#include "pos/core/funcoes.h"

#include <algorithm>

#include "platform/Decimal.h"
#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/PasswordHash.h"
#include "platform/Utf8.h"

namespace {

// Widths are counted in characters, not bytes, so "Ç" counts as 1 although it takes two bytes.
int Largura(const std::string& s) { return static_cast<int>(utf8::Length(s)); }

std::string Manter(const std::string& texto, const std::string& permitidos) {
    std::string r;
    for (char c : texto)
        if (permitidos.find(c) != std::string::npos) r += c;
    return r;
}

} // namespace

std::string AlinhaDireita(const std::string& texto, int largura) {
    int falta = largura - Largura(texto);
    // For example, "12" at width 5 becomes "   12"; a text already longer than the width is
    // returned whole.
    return falta > 0 ? std::string(falta, ' ') + texto : texto;
}

std::string AlinhaEsquerda(const std::string& texto, int largura) {
    int falta = largura - Largura(texto);
    return falta > 0 ? texto + std::string(falta, ' ') : texto;
}

std::string Centraliza(const std::string& texto, const std::string& preenchimento, int largura) {
    // Padding per side is half of what is missing, rounded down, and the fill string is repeated
    // that many times whatever its length: "AB" at width 7 with "-" gives h 2 and the result
    // "--AB--".
    int h = (largura - Largura(texto)) / 2;
    if (h <= 0) return texto;
    std::string lado = Replica(preenchimento, h);
    return lado + texto + lado;
}

std::string Replica(const std::string& texto, int vezes) {
    std::string r;
    for (int i = 0; i < vezes; ++i) r += texto;
    return r;
}

std::string ZerosEsquerda(long long numero, int largura) {
    std::string s = std::to_string(numero);
    // For example, 42 at width 5 gives "00042"; a number with more digits than the width is kept
    // whole.
    return static_cast<int>(s.size()) < largura ? std::string(largura - s.size(), '0') + s : s;
}

std::string CortaTexto(const std::string& texto, int quantidade) {
    // The cut counts characters, so a multibyte character is never split; zero or a negative count
    // gives an empty string.
    return quantidade <= 0 ? std::string() : utf8::Left(texto, static_cast<size_t>(quantidade));
}

std::string RemoveEspacosDireita(const std::string& texto) {
    size_t fim = texto.find_last_not_of(' ');
    return fim == std::string::npos ? std::string() : texto.substr(0, fim + 1);
}

std::string RemoveEspacos(const std::string& texto) {
    std::string r = RemoveEspacosDireita(texto);
    // For an empty string find_first_not_of returns npos, and std::min keeps the substr start at
    // the size, which gives an empty result instead of throwing.
    return r.substr(std::min(r.size(), r.find_first_not_of(' ')));
}

std::string SoNumeros(const std::string& texto) { return Manter(texto, "0123456789"); }

bool CampoVazio(const std::string& texto) {
    std::string t = RemoveEspacosDireita(texto);
    // Besides blank text, "  /  /" (what is left once trailing spaces go) also counts as empty.
    return t.empty() || t == "  /  /";
}

bool ExisteNaLista(const std::string& texto, const std::vector<std::string>& lista) {
    return std::find(lista.begin(), lista.end(), texto) != lista.end();
}

std::string DataSQL(const std::string& data) {
    // Only digits and slashes are kept, and each slash becomes a dot.
    std::string r = Manter(data, "/0123456789");
    std::replace(r.begin(), r.end(), '/', '.');
    return r;
}

double TextoParaValor(const std::string& texto) {
    // For example, "R$ .5" keeps ".5", which becomes ",5" and then "0,5"; "3." becomes "3," and
    // then "3,00". Dots become commas before parsing.
    std::string r = Manter(texto, "-.,0123456789");
    std::replace(r.begin(), r.end(), '.', ',');
    if (!r.empty() && r.front() == ',') r = "0" + r;
    if (!r.empty() && r.back() == ',') r += "00";
    try {
        return FormatBR::ParaNumero(r);  // raises on "", "1,2,3", "1-2"
    } catch (const EConvertError&) {
        // The message names what was typed, not what was left of it.
        throw EConvertError("'" + texto + "' não é um número válido");
    }
}

std::string ValorSQL(const std::string& texto) {
    // "R$ 1.234,56" keeps "1.234,56"; because it has both separators, the dots go, giving
    // "1234,56", and then "1234.56". A lone ",5" gives "0.5", and "7," gives "7.000".
    std::string r = Manter(texto, "-.,0123456789");
    // "1.234,56": the dots are thousands separators.
    if (r.find('.') != std::string::npos && r.find(',') != std::string::npos)
        r.erase(std::remove(r.begin(), r.end(), '.'), r.end());
    std::replace(r.begin(), r.end(), ',', '.');
    if (!r.empty() && r.front() == '.') r = "0" + r;
    if (!r.empty() && r.back() == '.') r += "000";
    return r;
}

double Arredonda(int casas, double valor) {
    // The range is checked before rounding; a count outside -20..20 throws instead of reaching
    // decimal::RoundTo.
    if (casas < -20 || casas > 20) throw EConvertError("Número de casas decimais inválido: " + std::to_string(casas));
    return decimal::RoundTo(valor, casas);
}

namespace {

// Windows-1252 bytes 0x80-0x9F as Unicode; the five unassigned ones keep their
// C1 control value, as Windows does, so every byte has a character.
const char16_t kC1[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes 0x80 to 0x9F go through the table; every other byte maps to the code point with the same
// value.
char32_t ByteParaCodigo(unsigned char b) { return b >= 0x80 && b < 0xA0 ? kC1[b - 0x80] : b; }

// Three bytes are enough: every code that ByteParaCodigo returns is below 0x10000.
std::string CodigoParaUtf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// UTF-8 text to Windows-1252 bytes, by the same table.
std::string ParaBytes1252(const std::string& texto) {
    std::string bytes;
    // For each character, all 256 bytes are tried until one encodes to the same UTF-8; a character
    // with no match throws, naming it.
    for (size_t i = 0; i < utf8::Length(texto); ++i) {
        std::string ch = utf8::Mid(texto, i, 1);
        bool achou = false;
        for (int b = 0; b < 256 && !achou; ++b) {
            if (CodigoParaUtf8(ByteParaCodigo(static_cast<unsigned char>(b))) == ch) {
                bytes += static_cast<char>(b);
                achou = true;
            }
        }
        if (!achou) throw Exception("A senha contém o caractere \"" + ch + "\", que não é aceito");
    }
    return bytes;
}

std::string DeBytes1252(const std::string& bytes) {
    std::string s;
    for (unsigned char b : bytes) s += CodigoParaUtf8(ByteParaCodigo(b));
    return s;
}

std::string Desloca(const std::string& senha, int sentido) {
    std::string bytes = ParaBytes1252(senha);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) + sentido * static_cast<int>(i + 18));
    // Every byte has a character in the table, so the shifted bytes always turn back into text
    // that ParaBytes1252 can read again.
    return DeBytes1252(bytes);
}

} // namespace

std::string CodificaSenha(const std::string& senha) { return Desloca(senha, +1); }

std::string DecodificaSenha(const std::string& senha) { return Desloca(senha, -1); }

namespace {

bool SenhaAntigaConfere(const std::string& digitada, const std::string& guardada, bool aceitaCodificada) {
    // Plain equality is tried first; an empty typed value matches only an empty stored one.
    if (digitada == guardada) return true;
    if (!aceitaCodificada) return false;
    try {
        // A typed character that cannot be turned into a byte makes CodificaSenha throw, which the
        // catch below turns into no match.
        return CodificaSenha(digitada) == guardada;
    } catch (const Exception&) {
        return false;  // a character the old scrambling cannot hold never matched
    }
}

} // namespace

bool ConfereSenhaGuardada(const std::string& digitada, const std::string& guardada, bool aceitaCodificada,
                          const std::function<void(const std::string& hash)>& regrava) {
    // A stored hash is only verified; it is never rewritten here.
    if (PasswordHash::IsHash(guardada)) return PasswordHash::Verify(digitada, guardada);
    if (!SenhaAntigaConfere(digitada, guardada, aceitaCodificada)) return false;
    // A matching old value is replaced through regrava; an empty stored value, which matched only
    // empty input, is left empty and gets no hash.
    if (!guardada.empty()) regrava(PasswordHash::Hash(digitada));
    return true;
}
