// The check of free texts (a correction, a justification) against the tax
// authority's text type agrees with the official schema itself: random texts
// around the type's edges (length, blanks at the ends, line breaks, control
// characters, accents, characters beyond Latin-1) are judged by both.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fiscal/base/FiscValidador.h"
#include "fiscal/model/FiscNFe.EventoClasses.h"
#include "tests/support/SementeTeste.h"
#include "tests/support/fiscal/NFeValidacao.h"

namespace {

const std::string kEsquema = std::string(PDV_SOURCE_DIR) + "/resources/schemas/PL_010_V1.30/e110110_v1.00.xsd";

std::string Escapado(const std::string& texto) {
    std::string r;
    for (char c : texto) {
        if (c == '&') r += "&amp;";
        else if (c == '<') r += "&lt;";
        else r += c;
    }
    return r;
}

bool EsquemaAceita(const std::string& correcao) {
    const std::string det = "<detEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><descEvento>"
                            "Carta de Correcao</descEvento><xCorrecao>" +
                            Escapado(correcao) + "</xCorrecao><xCondUso>" + EventoNFe::CCondUsoCCe +
                            "</xCondUso></detEvento>";
    return ErrosEsquemaXsd(det, kEsquema).empty();
}

TEST(ProblemaTextoFiscal, AgreesWithTheSchemaOnRandomTexts) {
    const unsigned long semente = SementeDoTeste("ProblemaTextoFiscal");
    SCOPED_TRACE("semente " + std::to_string(semente));
    std::mt19937 g(semente);
    // Characters the type takes (blanks, markup, Latin-1 signs, C1 controls)
    // and ones it refuses; half of the texts draw only from the first.
    const std::vector<std::string> aceitas{"a", "Z", "0", " ", "&", "<", "\xC3\xA7", "\xC3\xA3", "\xC3\x89",
                                           "\xC2\xA0", "\xC2\x85", "\xC3\xBF", "\x7F"};
    const std::vector<std::string> recusadas{"\n", "\r", "\t", "\x01", "\xE2\x80\x94", "\xE2\x82\xAC",
                                             "\xF0\x9F\x98\x80", "\xC4\x80"};
    std::discrete_distribution<size_t> aceita({20, 10, 10, 8, 1, 1, 3, 3, 3, 1, 1, 1, 1});
    std::uniform_int_distribution<size_t> recusada(0, recusadas.size() - 1);
    std::uniform_int_distribution<int> curto(0, 25), longo(990, 1010), sorteio(0, 99);
    int aceitos = 0, recusados = 0;
    for (int i = 0; i < 600; ++i) {
        const int tamanho = sorteio(g) < 30 ? longo(g) : curto(g);
        const bool misturar = sorteio(g) < 50;
        std::string texto;
        for (int n = 0; n < tamanho; ++n)
            texto += misturar && sorteio(g) < 2 ? recusadas[recusada(g)] : aceitas[aceita(g)];
        const bool nosso = ProblemaTextoFiscal(texto, 15, 1000).empty();
        ASSERT_EQ(nosso, EsquemaAceita(texto)) << "texto " << i << ": [" << texto << "] "
                                               << ProblemaTextoFiscal(texto, 15, 1000);
        (nosso ? aceitos : recusados)++;
    }
    // Both sides of the judgement were exercised.
    EXPECT_GT(aceitos, 50);
    EXPECT_GT(recusados, 50);
}

}  // namespace
