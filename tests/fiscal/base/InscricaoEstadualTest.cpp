// State registration numbers of the 27 states: the examples the states publish
// with their check-digit rules, and each of them broken in its check digits,
// its length and its prefix.
#include <gtest/gtest.h>

#include <string>

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscValidador.h"

namespace {

constexpr const char* kDigito = "Dígito verificador da Inscrição Estadual inválido";
constexpr const char* kPrefixo = "Início da Inscrição Estadual inválido para a UF";

std::string Validar(const std::string& ie, const char* uf) {
    return ValidarDocumento(TFiscTipoDocumento::docInscEstadual, ie, uf);
}

struct Valida {
    const char* uf;
    const char* ie;         // as published, with its punctuation
    const char* digitos;    // positions of the check digits in the digits-only form
};

// The published examples; where a state publishes none for a form, the number
// was computed by hand from the state's rule (noted beside it).
const Valida kValidas[] = {
    {"AC", "01.004.823/001-12", "\x0b\x0c"},
    {"AL", "240000048", "\x08"},
    {"AP", "030123459", "\x08"},
    {"AP", "030170071", "\x08"},   // second range, p = 9: (9 + 79) mod 11 = 0, 11 gives d = 1
    {"AP", "030000080", "\x08"},   // first range, p = 5: (5 + 40) mod 11 = 1, 10 gives 0
    {"AM", "99.999.999-0", "\x08"},
    {"BA", "123456-63", "\x06\x07"},
    {"BA", "612345-57", "\x06\x07"},
    {"BA", "1000003-06", "\x07\x08"},
    {"CE", "06000001-5", "\x08"},
    {"DF", "07.300001.001-09", "\x0b\x0c"},
    {"ES", "999999990", "\x08"},
    {"GO", "10.987.654-7", "\x08"},
    {"GO", "101031051", "\x08"},   // remainder 1 inside 10103105..10119997 gives 1
    {"MA", "12000038-5", "\x08"},
    {"MT", "0013000001-9", "\x0a"},
    {"MT", "130000019", "\x08"},   // the same number without its leading zeros
    {"MS", "280000006", "\x08"},   // 2*9 + 8*8 = 82, 82 mod 11 = 5 -> 6
    {"MG", "062.307.904/0081", "\x0b\x0c"},
    {"PA", "15-999999-5", "\x08"},
    {"PB", "06000001-5", "\x08"},
    {"PR", "123.45678-50", "\x08\x09"},
    {"PE", "0321418-40", "\x07\x08"},
    {"PE", "18.1.001.0000004-9", "\x0d"},
    {"PI", "012345679", "\x08"},
    {"RJ", "99.999.99-3", "\x07"},
    {"RN", "20.040.040-1", "\x08"},
    {"RN", "20.0.040.040-0", "\x09"},
    {"RS", "224/3658792", "\x09"},
    {"RO", "0000000062521-3", "\x0d"},
    {"RO", "101.62521-3", "\x08"},
    {"RR", "24006628-1", "\x08"},
    {"SC", "251.040.852", "\x08"},
    {"SP", "110.042.490.114", "\x08\x0b"},
    {"SP", "P-01100424.3/002", "\x08"},
    {"SE", "27123456-3", "\x08"},
    {"TO", "29.01.022783-6", "\x0a"},
    {"TO", "290227836", "\x08"},   // the same number in the 9-digit form
};

std::string Digitos(const std::string& ie) {
    std::string d;
    for (char c : ie)
        if (c >= '0' && c <= '9') d += c;
    return d;
}

} // namespace

TEST(InscricaoEstadual, ExemplosPublicadosValidosEComDigitoTrocado) {
    for (const auto& v : kValidas) {
        EXPECT_EQ(Validar(v.ie, v.uf), "") << v.uf << " " << v.ie;
        EXPECT_TRUE(ValidarIE(v.ie, v.uf)) << v.uf << " " << v.ie;
        const std::string d = Digitos(v.ie);
        const std::string prefixo = std::string(v.ie).front() == 'P' ? "P" : "";
        for (const char* p = v.digitos; *p; ++p) {
            // Every other value of each check digit is refused.
            for (int k = 1; k <= 9; ++k) {
                std::string errado = d;
                errado[static_cast<size_t>(*p)] = static_cast<char>('0' + (errado[*p] - '0' + k) % 10);
                EXPECT_EQ(Validar(prefixo + errado, v.uf), kDigito) << v.uf << " " << errado;
            }
        }
    }
}

TEST(InscricaoEstadual, TamanhoPrefixoECaracteres) {
    struct Caso {
        const char* uf;
        const char* ie;
        std::string erro;
    };
    const Caso casos[] = {
        {"SP", "11004249011", "Inscrição Estadual deve ter 12 dígitos"},
        {"SP", "1100424901140", "Inscrição Estadual deve ter 12 dígitos"},
        {"BA", "1234566", "Inscrição Estadual deve ter 8 ou 9 dígitos"},
        {"MT", "13000001", "Inscrição Estadual deve ter 9, 10 ou 11 dígitos"},
        {"RJ", "999999993", "Inscrição Estadual deve ter 8 dígitos"},
        {"AC", "0200482300112", kPrefixo},
        {"AL", "250000048", kPrefixo},
        {"AP", "040123459", kPrefixo},
        {"DF", "0830000100109", kPrefixo},
        {"GO", "129876547", kPrefixo},
        {"MA", "130000385", kPrefixo},
        {"PA", "169999995", kPrefixo},
        {"RN", "210400401", kPrefixo},
        {"RR", "250066281", kPrefixo},
        {"TO", "29040227836", "Tipo de empresa da Inscrição Estadual inválido"},
        {"SP", "11OO42490114", "Inscrição Estadual deve conter somente dígitos"},
        {"RJ", "P99999993", "Inscrição Estadual deve conter somente dígitos"},  // "P" is São Paulo's only
        {"SP", "...", "Inscrição Estadual deve conter somente dígitos"},
        {"SP", "", "Inscrição Estadual não informada"},
        {"SP", "   ", "Inscrição Estadual não informada"},
        {"XX", "110042490114", "UF inválida para a Inscrição Estadual"},
        {"EX", "ISENTO", "UF inválida para a Inscrição Estadual"},
        {"sp", "110042490114", "UF inválida para a Inscrição Estadual"},
        {"", "110042490114", "UF inválida para a Inscrição Estadual"},
        // A valid number of one state is not one of another.
        {"SP", "0623079040081", "Inscrição Estadual deve ter 12 dígitos"},
        {"MG", "0623079040018", kDigito},
    };
    for (const auto& c : casos) EXPECT_EQ(Validar(c.ie, c.uf), c.erro) << c.uf << " [" << c.ie << "]";
}

TEST(InscricaoEstadual, IsentoEmTodasAsUFs) {
    for (const char* uf : {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                           "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"}) {
        EXPECT_EQ(Validar("ISENTO", uf), "") << uf;
        EXPECT_EQ(Validar(" ISENTO ", uf), "") << uf;
    }
    EXPECT_NE(Validar("isento", "SP"), "");
}
