#include "fiscal/base/FiscInscricaoEstadual.h"

#include <array>
#include <initializer_list>

#include "fiscal/base/FiscStrUtil.h"

namespace {

constexpr const char* kDigito = "Dígito verificador da Inscrição Estadual inválido";
constexpr const char* kPrefixo = "Início da Inscrição Estadual inválido para a UF";

int Dig(std::string_view d, size_t i) { return d[i] - '0'; }

// Weighted sum of the leading digits of d, one weight per digit from the left.
int Soma(std::string_view d, std::initializer_list<int> pesos) {
    int soma = 0;
    size_t i = 0;
    for (int p : pesos) soma += Dig(d, i++) * p;
    return soma;
}

// Weights n, n-1, ..., 2 over the first n-1 digits.
int SomaDecrescente(std::string_view d, int n) {
    int soma = 0;
    for (int i = 0, p = n; p >= 2; ++i, --p) soma += Dig(d, i) * p;
    return soma;
}

// The usual module 11: remainder 0 or 1 gives 0, any other r gives 11 - r.
int Modulo11(int soma) {
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

// 11 - r with 10 and 11 taken back to 0 and 1 (Rondônia, Pernambuco's old form).
int Modulo11Menos10(int soma) {
    const int d = 11 - soma % 11;
    return d >= 10 ? d - 10 : d;
}

// The sum times ten, module 11, 10 giving 0 (Alagoas, Rio Grande do Norte).
int Modulo11Vezes10(int soma) {
    const int d = soma * 10 % 11;
    return d == 10 ? 0 : d;
}

int Modulo10(int soma) {
    const int r = soma % 10;
    return r == 0 ? 0 : 10 - r;
}

bool Confere(std::string_view d, size_t pos, int digito) { return Dig(d, pos) == digito; }

std::string Tamanho(std::initializer_list<int> tamanhos) {
    std::string m = "Inscrição Estadual deve ter ";
    size_t i = 0;
    for (int t : tamanhos) {
        if (i > 0) m += i + 1 == tamanhos.size() ? " ou " : ", ";
        m += std::to_string(t);
        ++i;
    }
    return m + " dígitos";
}

bool ComecaCom(std::string_view d, std::initializer_list<std::string_view> prefixos) {
    for (auto p : prefixos)
        if (d.substr(0, p.size()) == p) return true;
    return false;
}

// Nine digits, weights 9..2 and the usual module 11 (CE, ES, MA, PA, PB, PI, SC, SE, MS, AM).
std::string Nove(std::string_view d, std::initializer_list<std::string_view> prefixos = {}) {
    if (d.size() != 9) return Tamanho({9});
    if (prefixos.size() > 0 && !ComecaCom(d, prefixos)) return kPrefixo;
    return Confere(d, 8, Modulo11(SomaDecrescente(d, 9))) ? "" : kDigito;
}

// Acre and Distrito Federal: 13 digits, two module-11 digits.
std::string TrezeDoisDigitos(std::string_view d, std::string_view prefixo) {
    if (d.size() != 13) return Tamanho({13});
    if (!ComecaCom(d, {prefixo})) return kPrefixo;
    const bool ok = Confere(d, 11, Modulo11(Soma(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}))) &&
                    Confere(d, 12, Modulo11(Soma(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
    return ok ? "" : kDigito;
}

std::string AL(std::string_view d) {
    if (d.size() != 9) return Tamanho({9});
    if (!ComecaCom(d, {"24"})) return kPrefixo;
    return Confere(d, 8, Modulo11Vezes10(SomaDecrescente(d, 9))) ? "" : kDigito;
}

// Amapá: a constant p added to the sum and the digit for remainder 1 depend on
// the range the first eight digits fall in.
std::string AP(std::string_view d) {
    if (d.size() != 9) return Tamanho({9});
    if (!ComecaCom(d, {"03"})) return kPrefixo;
    int n = 0;
    for (size_t i = 0; i < 8; ++i) n = n * 10 + Dig(d, i);
    int p = 0, dd = 0;
    if (n >= 3000001 && n <= 3017000) p = 5;
    else if (n >= 3017001 && n <= 3019022) p = 9, dd = 1;
    int dig = 11 - (p + SomaDecrescente(d, 9)) % 11;
    if (dig == 10) dig = 0;
    else if (dig == 11) dig = dd;
    return Confere(d, 8, dig) ? "" : kDigito;
}

// Bahia: 8 or 9 digits; the last digit is computed first, then the one before
// it over the body and that last digit. Module 10 or 11 by the first digit (8)
// or the second (9).
std::string BA(std::string_view d) {
    if (d.size() != 8 && d.size() != 9) return Tamanho({8, 9});
    const size_t corpo = d.size() - 2;
    const char seletor = d.size() == 8 ? d[0] : d[1];
    const bool m10 = seletor == '0' || seletor == '1' || seletor == '2' || seletor == '3' || seletor == '4' ||
                     seletor == '5' || seletor == '8';
    auto calc = [&](int soma) { return m10 ? Modulo10(soma) : Modulo11(soma); };
    int s2 = 0;
    for (size_t i = 0; i < corpo; ++i) s2 += Dig(d, i) * static_cast<int>(corpo + 1 - i);
    const int dv2 = calc(s2);
    int s1 = dv2 * 2;
    for (size_t i = 0; i < corpo; ++i) s1 += Dig(d, i) * static_cast<int>(corpo + 2 - i);
    return Confere(d, corpo + 1, dv2) && Confere(d, corpo, calc(s1)) ? "" : kDigito;
}

// Goiás: remainder 1 gives 1 inside the range 10103105..10119997, else 0.
std::string GO(std::string_view d) {
    if (d.size() != 9) return Tamanho({9});
    if (!ComecaCom(d, {"10", "11", "15", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29"}))
        return kPrefixo;
    const int r = SomaDecrescente(d, 9) % 11;
    int dig = r == 0 ? 0 : 11 - r;
    if (r == 1) {
        int n = 0;
        for (size_t i = 0; i < 8; ++i) n = n * 10 + Dig(d, i);
        dig = n >= 10103105 && n <= 10119997 ? 1 : 0;
    }
    return Confere(d, 8, dig) ? "" : kDigito;
}

// Mato Grosso: 11 digits, shorter numbers completed with zeros on the left.
std::string MT(std::string_view d) {
    if (d.size() > 11 || d.size() < 9) return Tamanho({9, 10, 11});
    const std::string n = std::string(11 - d.size(), '0') + std::string(d);
    return Confere(n, 10, Modulo11(Soma(n, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2}))) ? "" : kDigito;
}

// Minas Gerais: the first digit over the number with a "0" after the
// municipality code, weights 1 and 2 alternating, the digits of each product
// added, up to the next ten; the second by module 11.
std::string MG(std::string_view d) {
    if (d.size() != 13) return Tamanho({13});
    int soma = 0;
    for (size_t i = 0; i < 12; ++i) {
        const int digito = i < 3 ? Dig(d, i) : i == 3 ? 0 : Dig(d, i - 1);
        const int produto = digito * (i % 2 == 0 ? 1 : 2);
        soma += produto / 10 + produto % 10;
    }
    const bool ok = Confere(d, 11, Modulo10(soma)) &&
                    Confere(d, 12, Modulo11(Soma(d, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2})));
    return ok ? "" : kDigito;
}

std::string PR(std::string_view d) {
    if (d.size() != 10) return Tamanho({10});
    const bool ok = Confere(d, 8, Modulo11(Soma(d, {3, 2, 7, 6, 5, 4, 3, 2}))) &&
                    Confere(d, 9, Modulo11(Soma(d, {4, 3, 2, 7, 6, 5, 4, 3, 2})));
    return ok ? "" : kDigito;
}

// Pernambuco: 9 digits with two check digits; the old 14-digit form has one.
std::string PE(std::string_view d) {
    if (d.size() == 14)
        return Confere(d, 13, Modulo11Menos10(Soma(d, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}))) ? "" : kDigito;
    if (d.size() != 9) return Tamanho({9, 14});
    const bool ok = Confere(d, 7, Modulo11(SomaDecrescente(d, 8))) && Confere(d, 8, Modulo11(SomaDecrescente(d, 9)));
    return ok ? "" : kDigito;
}

std::string RJ(std::string_view d) {
    if (d.size() != 8) return Tamanho({8});
    return Confere(d, 7, Modulo11(Soma(d, {2, 7, 6, 5, 4, 3, 2}))) ? "" : kDigito;
}

std::string RN(std::string_view d) {
    if (d.size() != 9 && d.size() != 10) return Tamanho({9, 10});
    if (!ComecaCom(d, {"20"})) return kPrefixo;
    const int n = static_cast<int>(d.size());
    return Confere(d, n - 1, Modulo11Vezes10(SomaDecrescente(d, n))) ? "" : kDigito;
}

std::string RS(std::string_view d) {
    if (d.size() != 10) return Tamanho({10});
    return Confere(d, 9, Modulo11(Soma(d, {2, 9, 8, 7, 6, 5, 4, 3, 2}))) ? "" : kDigito;
}

// Rondônia: 14 digits; the old 9-digit form checks only digits 4 to 8.
std::string RO(std::string_view d) {
    if (d.size() == 9) return Confere(d, 8, Modulo11Menos10(SomaDecrescente(d.substr(3), 6))) ? "" : kDigito;
    if (d.size() != 14) return Tamanho({9, 14});
    return Confere(d, 13, Modulo11Menos10(Soma(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}))) ? "" : kDigito;
}

std::string RR(std::string_view d) {
    if (d.size() != 9) return Tamanho({9});
    if (!ComecaCom(d, {"24"})) return kPrefixo;
    return Confere(d, 8, Soma(d, {1, 2, 3, 4, 5, 6, 7, 8}) % 9) ? "" : kDigito;
}

// São Paulo: 12 digits with check digits at 9 and 12, each the last digit of
// the remainder; rural producers "P" and 12 digits with one check digit at 9.
std::string SP(std::string_view d, bool rural) {
    if (d.size() != 12) return Tamanho({12});
    const int dv1 = Soma(d, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10;
    if (rural) return Confere(d, 8, dv1) ? "" : kDigito;
    const int dv2 = Soma(d, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10;
    return Confere(d, 8, dv1) && Confere(d, 11, dv2) ? "" : kDigito;
}

// Tocantins: 9 digits; the old 11-digit form carries a company kind (01, 02,
// 03 or 99) in digits 3-4 that the check leaves out.
std::string TO(std::string_view d) {
    if (d.size() == 11) {
        if (!ComecaCom(d.substr(2), {"01", "02", "03", "99"})) return "Tipo de empresa da Inscrição Estadual inválido";
        const std::string n = std::string(d.substr(0, 2)) + std::string(d.substr(4));
        return Confere(n, 8, Modulo11(SomaDecrescente(n, 9))) ? "" : kDigito;
    }
    if (d.size() != 9) return Tamanho({9, 11});
    return Confere(d, 8, Modulo11(SomaDecrescente(d, 9))) ? "" : kDigito;
}

using Regra = std::string (*)(std::string_view digitos);

struct RegraUF {
    std::string_view uf;
    Regra regra;
};

const std::array<RegraUF, 27> kRegras{{
    {"AC", [](std::string_view d) { return TrezeDoisDigitos(d, "01"); }},
    {"AL", AL},
    {"AP", AP},
    {"AM", [](std::string_view d) { return Nove(d); }},
    {"BA", BA},
    {"CE", [](std::string_view d) { return Nove(d); }},
    {"DF", [](std::string_view d) { return TrezeDoisDigitos(d, "07"); }},
    {"ES", [](std::string_view d) { return Nove(d); }},
    {"GO", GO},
    {"MA", [](std::string_view d) { return Nove(d, {"12"}); }},
    {"MT", MT},
    {"MS", [](std::string_view d) { return Nove(d, {"28", "50"}); }},
    {"MG", MG},
    {"PA", [](std::string_view d) { return Nove(d, {"15"}); }},
    {"PB", [](std::string_view d) { return Nove(d); }},
    {"PR", PR},
    {"PE", PE},
    {"PI", [](std::string_view d) { return Nove(d); }},
    {"RJ", RJ},
    {"RN", RN},
    {"RS", RS},
    {"RO", RO},
    {"RR", RR},
    {"SC", [](std::string_view d) { return Nove(d); }},
    {"SP", [](std::string_view d) { return SP(d, false); }},
    {"SE", [](std::string_view d) { return Nove(d); }},
    {"TO", TO},
}};

Regra RegraDaUF(std::string_view uf) {
    for (const auto& r : kRegras)
        if (r.uf == uf) return r.regra;
    return nullptr;
}

} // namespace

std::string ValidarInscricaoEstadual(std::string_view ie, std::string_view uf) {
    const std::string t = fiscstr::Trim(ie);
    if (t.empty()) return "Inscrição Estadual não informada";
    const Regra regra = RegraDaUF(uf);
    if (regra == nullptr) return "UF inválida para a Inscrição Estadual";
    if (t == "ISENTO") return {};
    std::string d;
    bool rural = false;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') d += c;
        else if (i == 0 && c == 'P' && uf == "SP") rural = true;
        else if (c != '.' && c != '/' && c != '-' && c != ' ') return "Inscrição Estadual deve conter somente dígitos";
    }
    if (d.empty()) return "Inscrição Estadual deve conter somente dígitos";
    return rural ? SP(d, true) : regra(d);
}
