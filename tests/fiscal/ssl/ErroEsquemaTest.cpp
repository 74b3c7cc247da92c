// The schema check's refusals as people read them: the field and what it
// must be, whatever the size of the text the library quotes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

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
              "O campo infCpl não segue o formato que o schema pede.");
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

// Past 64,000 bytes libxml2 hands over only the first 149 bytes of its
// message: the field and the rule its wording starts with, never the
// library's English.
TEST(ErroEsquema, AMessageCutShortGivesTheFieldAndItsRule) {
    const std::string campo = "Element '{http://www.portalfiscal.inf.br/nfe}nProt': ";
    const struct {
        std::string Resto, Esperado;
    } casos[] = {
        {"[facet 'pattern'] The value '", "O campo nProt não segue o formato que o schema pede."},
        {"[facet 'enumeration'] The value '", "O campo nProt não é um dos valores que o schema aceita."},
        {"[facet 'maxInclusive'] The value '", "O campo nProt está acima do máximo que o schema permite."},
        {"[facet 'totalDigits'] The value '", "O campo nProt tem mais dígitos do que o schema permite."},
        {"'", "O campo nProt não tem um valor do tipo que o schema pede."},
        {"This element is not expected. Expected is ( {x}a", "O campo nProt não era esperado aqui."},
        {"Something new '", "O campo nProt não está de acordo com o schema."},
    };
    for (const auto& c : casos) {
        const std::string cortada = (campo + c.Resto + std::string(200, '1')).substr(0, 149);
        EXPECT_EQ(ErroEsquemaEmPortugues(cortada), c.Esperado) << c.Resto;
    }
    // Whole and short, the wording is told with its value.
    EXPECT_EQ(ErroEsquemaEmPortugues(campo + "'1a' is not a valid value of the atomic type 'xs:decimal'."),
              "O campo nProt (\"1a\") não é um valor do tipo xs:decimal.");
    EXPECT_EQ(ErroEsquemaEmPortugues(campo + "Missing child element(s). Expected is one of ( {x}a, {y}b )."),
              "O campo nProt está incompleto: falta a, b.");
}

// Messages just under the length that is still quoted, made of quotes and of
// the wordings' own texts, read in time linear in their length: patterns
// that backtracked took seconds on each.
TEST(ErroEsquema, AMessageFullOfQuotesIsReadInLinearTime) {
    const std::string campo = "Element 'xJust': ";
    std::vector<std::string> mensagens;
    const auto encher = [](std::string r, const std::string& pedaco) {
        while (r.size() + pedaco.size() < 4090) r += pedaco;
        return r;
    };
    for (const std::string& pedaco :
         {std::string("'"), std::string("' is not a valid value of the atomic type '"), std::string("''a"),
          std::string("[facet 'pattern'] The value '"), std::string("' is not accepted by the pattern '"),
          std::string("Expected is ( {"), std::string(", {x}"), std::string("'; this exceeds the allowed maximum "
                                                                               "length of '")}) {
        mensagens.push_back(encher(campo, pedaco));
        mensagens.push_back(encher(campo + "[facet 'pattern'] The value '", pedaco));
        mensagens.push_back(encher(campo + "This element is not expected. Expected is (", pedaco));
        mensagens.push_back(encher(campo + "[facet 'pattern'] The value '1' is not accepted by the pattern '", pedaco) +
                            "'.");
    }
    // A form that tried every quote as a start took a quarter of a second
    // or more on each of these; linear reading, milliseconds for all.
    constexpr int Rodadas = 5;
    const auto inicio = std::chrono::steady_clock::now();
    for (int i = 0; i < Rodadas; ++i)
        for (const std::string& m : mensagens) {
            const std::string texto = ErroEsquemaEmPortugues(m);
            EXPECT_EQ(texto.rfind("O campo xJust ", 0), 0u) << texto.substr(0, 200);
        }
    const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    EXPECT_LT(segundos, 0.5) << Rodadas * mensagens.size() << " mensagens";
}

} // namespace
