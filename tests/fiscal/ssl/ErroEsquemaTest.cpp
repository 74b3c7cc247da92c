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

} // namespace
