/*
 * Checks fiscal identifiers and free texts, answering with a Portuguese reason or an empty string.
 * ValidarDocumento dispatches by kind. CNPJ and CPF lose their punctuation and go through
 * DigitoModulo11, and GTINs use the GS1 weighting. The prefix check runs only once the GTIN itself
 * passes, and state registrations go to ValidarInscricaoEstadual. ProblemaTextoFiscal returns only
 * the first failure among length, characters and end blanks.
 */
#include "fiscal/base/FiscValidador.h"

#include <algorithm>
#include <vector>

#include "fiscal/base/FiscInscricaoEstadual.h"
#include "fiscal/base/FiscStrUtil.h"
#include "platform/Utf8.h"

namespace {

bool DigitosIguais(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [&](char c) { return c == s.front(); });
}

// The digits of a CNPJ or CPF written with its usual punctuation; "" when some
// other character is present.
std::string SemPontuacao(std::string_view s) {
    std::string r;
    for (char c : fiscstr::Trim(s)) {
        // Punctuation is dropped wherever it stands and however often, so "1.1/2" yields "112".
        // Any other character makes the result empty, which then fails the length check.
        if (c >= '0' && c <= '9') r += c;
        else if (c != '.' && c != '/' && c != '-') return {};
    }
    return r;
}

std::string ErroCNPJ(std::string_view valor) {
    if (fiscstr::Trim(valor).empty()) return "CNPJ não informado";
    const std::string d = SemPontuacao(valor);
    if (d.size() != 14) return "CNPJ deve ter 14 dígitos";
    // Needed because a run of one digit can satisfy the check digits. All zeros gives a weighted
    // sum of 0, so both digits come out 0.
    if (DigitosIguais(d)) return "CNPJ inválido";
    // Weights 2..9 repeat over the 12 and 13 leading digits. For 11.222.333/0001-81 the sums are
    // 102 and 120, with remainders 3 and 10, giving digits 8 and 1.
    const int dv1 = DigitoModulo11(std::string_view(d).substr(0, 12));
    const int dv2 = DigitoModulo11(std::string_view(d).substr(0, 13));
    if (d[12] - '0' != dv1 || d[13] - '0' != dv2) return "Dígito verificador do CNPJ inválido";
    return {};
}

std::string ErroCPF(std::string_view valor) {
    if (fiscstr::Trim(valor).empty()) return "CPF não informado";
    const std::string d = SemPontuacao(valor);
    if (d.size() != 11) return "CPF deve ter 11 dígitos";
    if (DigitosIguais(d)) return "CPF inválido";
    // Weights 2..10 and 2..11 from the right: no repetition within 9 or 10 digits.
    const int dv1 = DigitoModulo11(std::string_view(d).substr(0, 9), 2, 11);
    const int dv2 = DigitoModulo11(std::string_view(d).substr(0, 10), 2, 11);
    if (d[9] - '0' != dv1 || d[10] - '0' != dv2) return "Dígito verificador do CPF inválido";
    return {};
}

// GS1 check digit: weights 3, 1, 3, ... from the right over the body.
int DigitoGTIN(std::string_view corpo) {
    int soma = 0, peso = 3;
    for (auto it = corpo.rbegin(); it != corpo.rend(); ++it) {
        soma += (*it - '0') * peso;
        // Alternates 3 and 1, as 4 - 3 = 1 and 4 - 1 = 3. For body "12" the sum is 2*3 + 1*1 = 7,
        // so the digit is 3.
        peso = 4 - peso;
    }
    return (10 - soma % 10) % 10;
}

std::string ErroGTIN(std::string_view valor) {
    const std::string g = fiscstr::Trim(valor);
    if (g.empty()) return "GTIN não informado";
    if (!fiscstr::SoNumeros(g)) return "GTIN deve conter somente dígitos";
    if (g.size() != 8 && g.size() != 12 && g.size() != 13 && g.size() != 14)
        return "GTIN deve ter 8, 12, 13 ou 14 dígitos";
    if (g.back() - '0' != DigitoGTIN(std::string_view(g).substr(0, g.size() - 1)))
        return "Dígito verificador do GTIN inválido";
    return {};
}

// GS1 prefixes that never identify a trade item: restricted circulation
// (02, 04, 2), coupons (05, 981-984, 99) and refund receipts (980). A GTIN-8
// starting with 0 or 2 is for restricted circulation too.
std::string ErroPrefixoGTIN(std::string_view valor) {
    const std::string erro = ErroGTIN(valor);
    if (!erro.empty()) return erro;
    const std::string g = fiscstr::Trim(valor);
    const char* restrito = "Prefixo do GTIN de uso restrito, cupom ou vale: não identifica mercadoria";
    if (g.size() == 8) return g[0] == '0' || g[0] == '2' ? restrito : "";
    // As GTIN-13: a GTIN-14 without its indicator digit, a GTIN-12 with a leading 0.
    const std::string g13 = g.size() == 14 ? g.substr(1) : g.size() == 12 ? "0" + g : g;
    // stoi cannot fail here, since ErroGTIN confirmed at least 8 digits and nothing else. The
    // ranges read as three digits: 20..29 is prefix 02, 40..59 covers 04 and 05, 200..299 is 2,
    // and 990 upward is 99. So "2001234567893" gives 200 and is refused.
    const int p3 = std::stoi(g13.substr(0, 3));
    const bool invalido = (p3 >= 20 && p3 <= 29) || (p3 >= 40 && p3 <= 59) || (p3 >= 200 && p3 <= 299) ||
                          (p3 >= 980 && p3 <= 984) || p3 >= 990;
    return invalido ? restrito : "";
}

} // namespace

int DigitoModulo11(std::string_view digitos, int pesoInicial, int pesoFinal) {
    int soma = 0, peso = pesoInicial;
    for (auto it = digitos.rbegin(); it != digitos.rend(); ++it) {
        soma += (*it - '0') * peso;
        // Weights climb from pesoInicial and wrap back after pesoFinal; with the defaults the
        // ninth digit from the right gets 2 again.
        peso = peso == pesoFinal ? pesoInicial : peso + 1;
    }
    const int r = soma % 11;
    // Remainders 0 and 1 would give 11 or 10, which are not single digits, so both map to 0.
    // Digits "12" with weights 2 and 3 sum to 7, giving remainder 7 and digit 4.
    return r < 2 ? 0 : 11 - r;
}

std::string ValidarDocumento(TFiscTipoDocumento tipo, std::string_view documento, std::string_view complemento) {
    switch (tipo) {
    case TFiscTipoDocumento::docCNPJ: return ErroCNPJ(documento);
    case TFiscTipoDocumento::docCPF: return ErroCPF(documento);
    case TFiscTipoDocumento::docInscEstadual: return ValidarInscricaoEstadual(documento, complemento);
    case TFiscTipoDocumento::docGTIN: return ErroGTIN(documento);
    case TFiscTipoDocumento::docPrefixoGTIN: return ErroPrefixoGTIN(documento);
    }
    return "Tipo de documento desconhecido";
}

namespace {

// One character (its UTF-8 bytes) the text type refuses, named for the user.
std::string NomeDoCaractere(const std::string& c) {
    if (c == "\n" || c == "\r") return "quebra de linha";
    if (c == "\t") return "tabulação";
    if (c.size() == 1 && static_cast<unsigned char>(c[0]) < 0x20) return "caractere de controle";
    return "\"" + c + "\"";
}

// U+0020 to U+00FF: one byte from 0x20, or two bytes led by 0xC2 or 0xC3.
bool CaractereAceito(const std::string& c) {
    if (c.size() == 1) return static_cast<unsigned char>(c[0]) >= 0x20;
    // Three- and four-byte sequences, such as an emoji, are refused.
    return c.size() == 2 && (static_cast<unsigned char>(c[0]) == 0xC2 || static_cast<unsigned char>(c[0]) == 0xC3);
}

}  // namespace

std::string ProblemaTextoFiscal(std::string_view texto, size_t minimo, size_t maximo) {
    const std::string t = utf8::FromWin1252(texto);
    // Length is counted in characters of the converted text, not in bytes, so an accented letter
    // counts once.
    const size_t tamanho = utf8::Length(t);
    if (tamanho < minimo || tamanho > maximo)
        return "deve ter de " + std::to_string(minimo) + " a " + std::to_string(maximo) + " caracteres (tem " +
               std::to_string(tamanho) + ")";
    std::vector<std::string> recusados;
    for (size_t i = 0; i < tamanho; ++i) {
        const std::string c = utf8::Mid(t, i, 1);
        const std::string nome = NomeDoCaractere(c);
        // Names are kept once each, in order of first appearance, so ten tabs report "tabulação" a
        // single time.
        if (!CaractereAceito(c) && std::find(recusados.begin(), recusados.end(), nome) == recusados.end())
            recusados.push_back(nome);
    }
    if (!recusados.empty()) {
        std::string lista;
        for (const std::string& nome : recusados) lista += (lista.empty() ? "" : ", ") + nome;
        return "tem o que a SEFAZ não aceita: " + lista;
    }
    // Only a plain space is checked at the ends; a tab or line break there was already reported as
    // a refused character.
    if (!t.empty() && (t.front() == ' ' || t.back() == ' ')) return "não pode começar nem terminar com espaço";
    return {};
}
