/*
 * Tests ValidarDocumento for CNPJ, CPF, GTIN and GTIN prefix, plus DigitoModulo11 on its own.
 * ValidarDocumento returns an empty text for an accepted value and otherwise a Portuguese message.
 */
#include "fiscal/base/FiscValidador.h"

#include <gtest/gtest.h>

#include "platform/Exception.h"

namespace {

struct Caso {
    const char* valor;
    const char* erro;  // "" = accepted
};

// Compares the returned text, so each case pins both the outcome and the exact message; the
// brackets make leading and trailing blanks visible in failures.
void Conferir(TFiscTipoDocumento tipo, std::initializer_list<Caso> casos) {
    for (const auto& c : casos) EXPECT_EQ(ValidarDocumento(tipo, c.valor), c.erro) << "[" << c.valor << "]";
}

} // namespace

// Dots, slash and dash are ignored, but another non-digit counts against the length. All-equal
// digits get their own message, distinct from a wrong check digit, and a blank value is reported
// as not given.
TEST(FiscValidador, CNPJ) {
    Conferir(TFiscTipoDocumento::docCNPJ, {
        {"11222333000181", ""},
        {"11.222.333/0001-81", ""},
        {"33000167000101", ""},
        {"00000000000191", ""},
        {"60746948000112", ""},
        {"11222333000182", "Dígito verificador do CNPJ inválido"},
        {"11222333000191", "Dígito verificador do CNPJ inválido"},
        {"1122233300018", "CNPJ deve ter 14 dígitos"},
        {"11.222.333/0001-8a", "CNPJ deve ter 14 dígitos"},
        {"11111111111111", "CNPJ inválido"},
        {"00000000000000", "CNPJ inválido"},
        {"", "CNPJ não informado"},
        {"   ", "CNPJ não informado"},
    });
}

// A blank between the digits is not removed, so the length check fails.
TEST(FiscValidador, CPF) {
    Conferir(TFiscTipoDocumento::docCPF, {
        {"11144477735", ""},
        {"111.444.777-35", ""},
        {"52998224725", ""},
        {"12345678909", ""},
        {"11144477736", "Dígito verificador do CPF inválido"},
        {"11144477745", "Dígito verificador do CPF inválido"},
        {"1114447773", "CPF deve ter 11 dígitos"},
        {"11144477735 0", "CPF deve ter 11 dígitos"},
        // Repeated digits pass the check digits but are never issued.
        {"11111111111", "CPF inválido"},
        {"", "CPF não informado"},
    });
}

// Lengths 8, 12, 13 and 14 are accepted, and letters, as in SEM GTIN, get the digits-only message.
TEST(FiscValidador, GTIN) {
    Conferir(TFiscTipoDocumento::docGTIN, {
        {"7891000315507", ""},    // GTIN-13
        {"7894900011517", ""},
        {"96385074", ""},         // GTIN-8
        {"036000291452", ""},     // GTIN-12 (UPC-A)
        {"17891000315504", ""},   // GTIN-14
        {"5012345678900", ""},    // check digit 0
        {"7891000315508", "Dígito verificador do GTIN inválido"},
        {"7790001000008", "Dígito verificador do GTIN inválido"},
        {"78910003155", "GTIN deve ter 8, 12, 13 ou 14 dígitos"},
        {"789100031550X", "GTIN deve conter somente dígitos"},
        {"SEM GTIN", "GTIN deve conter somente dígitos"},
        {"", "GTIN não informado"},
    });
}

// Beyond the plain GTIN rules, prefixes reserved for restricted circulation, coupons or vouchers
// are refused in both 13- and 8-digit forms, while ISBN passes.
TEST(FiscValidador, PrefixoGTIN) {
    const char* restrito = "Prefixo do GTIN de uso restrito, cupom ou vale: não identifica mercadoria";
    Conferir(TFiscTipoDocumento::docPrefixoGTIN, {
        {"7891000315507", ""},
        {"9780306406157", ""},    // ISBN
        {"036000291452", ""},
        {"17891000315504", ""},
        {"2000000000008", restrito},
        {"0412345678903", restrito},
        {"9800000000007", restrito},
        {"9900000000004", restrito},
        {"20123451", restrito},   // GTIN-8 of restricted circulation
        {"7891000315508", "Dígito verificador do GTIN inválido"},
    });
}

TEST(FiscValidador, DigitoModulo11) {
    // CNPJ 11.222.333/0001-81: first digit over 12 digits with weights 2..9.
    EXPECT_EQ(DigitoModulo11("112223330001"), 8);
    // The first sum is 102, 102 mod 11 is 3, and 11 - 3 gives 8. With that 8 appended, the same
    // call over 13 digits yields the second check digit, 1.
    EXPECT_EQ(DigitoModulo11("1122233300018"), 1);
    // Weights 1..3 from the right: 1*3 + 2*2 + 3*1 = 10 -> 1.
    EXPECT_EQ(DigitoModulo11("123", 1, 3), 1);
    // With no digits the result is 0.
    EXPECT_EQ(DigitoModulo11("", 2, 9), 0);
}
