// The schema check's refusals as people read them: the field and what it
// must be, whatever the size of the text the library quotes.
#include <gtest/gtest.h>

#include <string>

#include "fiscal/ssl/FiscErroLibXml2.h"

namespace {

TEST(ErroEsquema, AFieldIsNamedWithWhatItMustBeEvenWhenItsTextIsHuge) {
    const std::string padrao = "' is not accepted by the pattern '[!-\xC3\xBF]{1}[ -\xC3\xBF]{0,}[!-\xC3\xBF]{1}'.";
    const std::string prefixo = "Element '{http://www.portalfiscal.inf.br/nfe}infCpl': [facet 'pattern'] The value '";
    EXPECT_EQ(ErroEsquemaEmPortugues(prefixo + " ab" + padrao),
              "O campo infCpl (\" ab\") deve ser um texto sem espaços nas pontas, sem quebras de linha e sem sinais "
              "fora do alfabeto latino.");
    // A text far beyond any field's size once made the patterns run out of stack.
    EXPECT_EQ(ErroEsquemaEmPortugues(prefixo + " " + std::string(200000, 'a') + padrao),
              "O campo infCpl não está de acordo com o schema.");
    EXPECT_EQ(ErroEsquemaEmPortugues(std::string(200000, 'x')), "O documento não está de acordo com o schema.");
}

// The pattern is the schema's: a count of any size in it is told, never
// converted past what an int holds.
TEST(ErroEsquema, APatternWithAHugeCountIsToldAsWritten) {
    const std::string prefixo = "Element '{http://www.portalfiscal.inf.br/nfe}nProt': [facet 'pattern'] The value '1' "
                                "is not accepted by the pattern '";
    const struct {
        std::string Padrao, Esperado;
    } casos[] = {
        {"[0-9]{99999999999}", "O campo nProt (\"1\") deve ter 99999999999 dígitos."},
        {"ID[0-9]{99999999999}", "O campo nProt (\"1\") deve seguir o formato ID[0-9]{99999999999}."},
        {"[0-9]{6}[0-9A-Z]{99999999999}", "O campo nProt (\"1\") deve seguir o formato [0-9]{6}[0-9A-Z]{99999999999}."},
        {"ID[0-9]{44}", "O campo nProt (\"1\") deve ser \"ID\" seguido de 44 dígitos."},
    };
    for (const auto& c : casos) EXPECT_EQ(ErroEsquemaEmPortugues(prefixo + c.Padrao + "'."), c.Esperado) << c.Padrao;
}

} // namespace
