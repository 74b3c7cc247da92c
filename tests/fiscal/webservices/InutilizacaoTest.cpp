// Disablement of a number range: the signed inutNFe, the processed document
// saved for 102 (and for 563, which still fails), and the checks made
// before anything is sent.
#include "tests/fiscal/webservices/WebServicesFixture.h"

#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/nfe/FiscNFe.Inut.h"
#include "platform/Utf8.h"
#include "tests/support/fiscal/NFeValidacao.h"

namespace webservices {
namespace {

using TModo = TAutoridadeFiscalTeste::TModo;

class Inutilizacao : public WebServicesFixture {
protected:
    void Inutilizar(const std::string& justificativa = "Falha no sistema na emissao", int ano = 2026) {
        // Arguments run CNPJ (punctuation allowed), justification, year, model 65, series 1, then
        // the first and last number of the range, 10 to 12.
        nfe->WebServices().Inutiliza("11.222.333/0001-81", justificativa, ano, 65, 1, 10, 12);
    }
};

// Follows one accepted request (cStat 102) from the data sent to the file saved on disk.
TEST_F(Inutilizacao, DisabledRangeIsSavedWithTheAuthoritysAnswer) {
    ASSERT_EQ(Erro([&] { Inutilizar(); }), "");
    const TNFeInutilizacao& inu = nfe->WebServices().Inutilizacao;
    EXPECT_EQ(inu.cStat, 102);
    // The ID is built from the request: 35, year 26 cut from 2026, the CNPJ digits, model 65,
    // series padded to 001, then 10 and 12 each padded to nine digits.
    EXPECT_EQ(inu.ID, "ID352611222333000181650010000000100000000" "12");
    EXPECT_FALSE(inu.Protocolo.empty());
    const auto pedidos = autoridade->Pedidos(TAutoridadeFiscalTeste::Inutilizacao);
    ASSERT_EQ(pedidos.size(), 1u);
    // The authority receives the year as two digits and the CNPJ without punctuation, in this
    // element order.
    EXPECT_NE(pedidos[0].Dados.find("<ano>26</ano><CNPJ>11222333000181</CNPJ><mod>65</mod><serie>1</serie>"
                                    "<nNFIni>10</nNFIni><nNFFin>12</nNFFin>"),
              std::string::npos);
    ASSERT_FALSE(inu.NomeArquivo.empty());
    // The saved file is named by the same ID without its "ID" prefix.
    EXPECT_TRUE(inu.NomeArquivo.ends_with("/3526112223330001816500100000001000000001" "2-procInutNFe.xml"))
        << inu.NomeArquivo;
    const std::string proc = LerArquivo(inu.NomeArquivo);
    // What is on disk must equal the processed XML kept in memory, and must pass the procInutNFe
    // 4.00 schema.
    EXPECT_EQ(proc, inu.XML_ProcInutNFe);
    EXPECT_EQ(ErrosEsquemaXsd(proc, kSchemas + "/procInutNFe_v4.00.xsd"), std::vector<std::string>{});
}

TEST_F(Inutilizacao, RefusalsBeforeAndAfterSending) {
    struct Caso {
        std::string nome;
        std::string cnpj, justificativa;
        std::string mensagem;
    };
    // The short case is 15 characters with its spaces but 11 without, so the minimum is counted
    // after trimming. The first case differs from a valid CNPJ only in its last check digit.
    const std::vector<Caso> casos{
        {"CNPJ", "11.222.333/0001-80", "Falha no sistema na emissao", "CNPJ: 11222333000180, inválido."},
        {"sem justificativa", "11222333000181", "   ",
         "Informar uma Justificativa para Inutilização de numeração da Nota Fiscal Eletronica"},
        {"justificativa curta", "11222333000181", "  Falha curta  ",
         "A Justificativa para Inutilização de numeração da Nota Fiscal Eletronica deve ter no minimo 15 caracteres"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Erro([&] { nfe->WebServices().Inutiliza(c.cnpj, c.justificativa, 26, 65, 1, 10, 12); }),
                  c.mensagem);
    }
    // None of the three refusals reached the authority.
    EXPECT_TRUE(autoridade->Pedidos().empty());

    // 563 keeps the processed document and still fails with the reason.
    autoridade->Programar(TAutoridadeFiscalTeste::Inutilizacao,
                          {TModo::Rejeitar, 563, "Rejeição: Já existe pedido de inutilização com a mesma faixa"});
    // "Falha no sistema 15" has 19 characters, enough to pass, and 26 is taken as 2026.
    EXPECT_EQ(Erro([&] { Inutilizar("Falha no sistema 15", 26); }),
              "Rejeição: Já existe pedido de inutilização com a mesma faixa");
    const TNFeInutilizacao& inu = nfe->WebServices().Inutilizacao;
    EXPECT_EQ(inu.cStat, 563);
    // Only 563 leaves the processed file behind despite the error.
    EXPECT_TRUE(fs::exists(inu.NomeArquivo));
    // Any other refusal saves nothing.
    fs::remove(inu.NomeArquivo);
    autoridade->Programar(TAutoridadeFiscalTeste::Inutilizacao,
                          {TModo::Rejeitar, 241, "Rejeição: Um número da faixa já foi utilizado"});
    EXPECT_EQ(Erro([&] { Inutilizar(); }), "Rejeição: Um número da faixa já foi utilizado");
    EXPECT_TRUE(Arquivos(dir, "-procInutNFe.xml").empty());
}

// What the layout cannot take is told before anything is sent, in Portuguese,
// instead of coming back as the authority's schema failure.
TEST_F(Inutilizacao, YearSeriesRangeAndJustificationAreCheckedBeforeSending) {
    struct Caso {
        const char* nome;
        int ano, serie, inicial, final;
        std::string justificativa, mensagem;
    };
    const std::string just = "Falha no sistema na emissao";
    // The current year comes from the clock, so the year cases follow the date on which the test
    // runs.
    const int atual = DecodeDateTime(Now()).year;
    const std::string limites = " (de 2006 até o ano atual, " + std::to_string(atual) + ")";
    // A two-digit year is read as 2000 plus it: 99 gives 2099 and 5 gives 2005. 1999 and 100 have
    // neither form, so they get the other message. Series must be 0 to 999, numbers 1 to 999999999
    // with the first not above the last, and the justification 15 to 255 characters without line
    // breaks; a refused character is quoted back.
    const std::vector<Caso> casos{
        {"next year", atual + 1, 1, 10, 12, just,
         "Ano inválido para a inutilização: " + std::to_string(atual + 1) + limites},
        {"next year in two digits", atual + 1 - 2000, 1, 10, 12, just,
         "Ano inválido para a inutilização: " + std::to_string(atual + 1) + limites},
        {"99", 99, 1, 10, 12, just, "Ano inválido para a inutilização: 2099" + limites},
        {"before the NF-e", 2005, 1, 10, 12, just, "Ano inválido para a inutilização: 2005" + limites},
        {"05", 5, 1, 10, 12, just, "Ano inválido para a inutilização: 2005" + limites},
        {"year of the last century", 1999, 1, 10, 12, just,
         "Ano inválido para a inutilização: 1999 (informe o ano com dois ou quatro dígitos, de 2000 em diante)"},
        {"year of three digits", 100, 1, 10, 12, just,
         "Ano inválido para a inutilização: 100 (informe o ano com dois ou quatro dígitos, de 2000 em diante)"},
        {"series 1000", 26, 1000, 10, 12, just, "Série inválida para a inutilização: 1000 (de 0 a 999)"},
        {"negative series", 26, -1, 10, 12, just, "Série inválida para a inutilização: -1 (de 0 a 999)"},
        {"number 0", 26, 1, 0, 12, just, "Os números da faixa a inutilizar vão de 1 a 999999999 (informados 0 a 12)"},
        {"ten digits", 26, 1, 10, 1000000000, just,
         "Os números da faixa a inutilizar vão de 1 a 999999999 (informados 10 a 1000000000)"},
        {"start above the end", 26, 1, 13, 12, just, "O número inicial (13) é maior que o final (12)"},
        {"256 characters", 26, 1, 10, 12, std::string(256, 'x'),
         "A Justificativa para Inutilização deve ter de 15 a 255 caracteres (tem 256)"},
        {"line break", 26, 1, 10, 12, "Falha no sistema\nna emissao",
         "A Justificativa para Inutilização tem o que a SEFAZ não aceita: quebra de linha"},
        {"emoji", 26, 1, 10, 12, "Falha no sistema \xF0\x9F\x98\x80 na emissao",
         "A Justificativa para Inutilização tem o que a SEFAZ não aceita: \"\xF0\x9F\x98\x80\""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Erro([&] {
                      nfe->WebServices().Inutiliza("11222333000181", c.justificativa, c.ano, 65, c.serie, c.inicial,
                                                   c.final);
                  }),
                  c.mensagem);
    }
    // Every case above was stopped before sending.
    EXPECT_TRUE(autoridade->Pedidos().empty());

    // The edges themselves pass, and the justification keeps its accents.
    const std::string longa = "Numeração pulada por falha de comunicação " + std::string(213, 'x');
    // The text has more bytes than 255 because of ç and ã, so the limit is counted in characters
    // and not bytes.
    ASSERT_EQ(utf8::Length(longa), 255u);
    // Each upper edge at once: four-digit year, series 999 and the largest number as both ends of
    // the range.
    ASSERT_EQ(Erro([&] { nfe->WebServices().Inutiliza("11222333000181", longa, 2026, 65, 999, 999999999, 999999999); }),
              "");
    EXPECT_EQ(nfe->WebServices().Inutilizacao.cStat, 102);
    // The accented justification goes out as typed, with no escaping.
    EXPECT_NE(autoridade->Pedidos().back().Dados.find("<ano>26</ano><CNPJ>11222333000181</CNPJ><mod>65</mod>"
                                                      "<serie>999</serie><nNFIni>999999999</nNFIni><nNFFin>999999999"
                                                      "</nNFFin><xJust>" + longa + "</xJust>"),
              std::string::npos);
}

// The authority refuses a year still to come (453) or before the NF-e
// (454) with its own codes, whatever the sender checked: the request is
// signed and sent here without the component's checks.
TEST_F(Inutilizacao, TheAuthorityRefusesAYearToComeOrBeforeTheNFe) {
    // Two digits, as the inutNFe layout carries the year.
    const int atual = DecodeDateTime(Now()).year - 2000;
    struct Caso {
        int ano;
        std::string cStat;
    };
    // Next year and 99 are refused with 453, 5 with 454, and only the current year is accepted.
    for (const Caso& c : {Caso{atual + 1, "453"}, Caso{99, "453"}, Caso{5, "454"}, Caso{atual, "102"}}) {
        SCOPED_TRACE(c.ano);
        TinutNFe inut;
        inut.cUF = 35;
        inut.ano = c.ano;
        inut.CNPJ = TPkiTeste::CNPJ;
        inut.modelo = 65;
        inut.serie = 1;
        // Each case asks for its own range, 100 plus the year, for example 126 to 126 when the
        // year is 26.
        inut.nNFIni = inut.nNFFin = 100 + c.ano;
        inut.xJust = "Falha no sistema na emissao";
        inut.Versao = "4.00";
        inut.NameSpaceURI = "http://www.portalfiscal.inf.br/nfe";
        // The inutNFe element is signed over infInut, and the XML declaration is dropped before it
        // goes into the SOAP envelope.
        const std::string assinado =
            RemoverDeclaracaoXML(nfe->SSL().Assinar(inut.GerarXML(), "inutNFe", "infInut"));
        const std::string wsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeInutilizacao4";
        const std::string resposta = nfe->SSL().Enviar(
            EnvelopePedido(wsdl, assinado), autoridade->Url(TAutoridadeFiscalTeste::Inutilizacao),
            wsdl + "/nfeInutilizacaoNF");
        // The answer is checked as raw text for the expected cStat.
        EXPECT_NE(resposta.find("<cStat>" + c.cStat + "</cStat>"), std::string::npos) << resposta;
    }
}

// A justification holding a CDATA section (closed or not) is sent as typed.
TEST_F(Inutilizacao, AJustificationHoldingACdataSectionIsSentAsTyped) {
    // A closed CDATA section and one left open.
    const std::vector<std::string> textos{"Falha <![CDATA[no sistema]]> na emissao", "Falha <![CDATA[no sistema"};
    for (size_t i = 0; i < textos.size(); ++i) {
        SCOPED_TRACE(textos[i]);
        ASSERT_EQ(Erro([&] {
                      // Numbers 20 and 21 keep each case in its own range.
                      nfe->WebServices().Inutiliza("11222333000181", textos[i], 2026, 65, 1, static_cast<int>(20 + i),
                                                   static_cast<int>(20 + i));
                  }),
                  "");
        EXPECT_EQ(nfe->WebServices().Inutilizacao.cStat, 102);
        // The xJust that arrives must equal the typed text exactly, markers included.
        EXPECT_EQ(autoridade->Pedidos().back().Valor("xJust"), textos[i]);
    }
}

}  // namespace
}  // namespace webservices
