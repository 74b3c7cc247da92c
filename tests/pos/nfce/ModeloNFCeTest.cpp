// An order's NFC-e rows filled into the fiscal model: written by the NF-e
// writer, signed, valid against the official schema and verified.
#include <gtest/gtest.h>

#include <optional>

#include "fiscal/model/FiscNFe.Classes.h"
#include "fiscal/nfe/FiscNFe.XmlWriter.h"
#include "platform/Exception.h"
#include "pos/nfce/uModeloNFCe.h"
#include "pos/nfce/uRegistroNFCe.h"
#include "tests/pos/nfce/NFCeFixture.h"
#include "tests/support/fiscal/NFeValidacao.h"

namespace {

// Adds to the shared catalogue a full address, CRT 1 with a 4.5 simplified rate, and two products
// whose CSOSN values, '999' and 'X', drive the mapping and the failure case.
class ModeloNFCeTest : public NFCeFixture {
protected:
    static void SetUpTestSuite() {
        NFCeFixture::SetUpTestSuite();
        GravaTodos({
            "update configuracao set cnpj = '11.222.333/0001-81', ie = '110.042.490.114', "
            "empresa = 'BAR E RESTAURANTE BOA MESA LTDA', fantasia = 'Boa Mesa', endereco = 'Rua Augusta', "
            "numero = '1500', complemento = 'Loja 2', bairro = 'Consolação', cidade = 'São Paulo', "
            "codcidade = '3550308', uf = 'SP', cep = 1304001, crt = 1, aliquota_simples = 4.5",
            "insert into produtos (codigo, barras, nome, ncm, cfop, csosn, und, venda) "
            "values (6, '', 'DOCE DA CASA', '21069090', '5102', '999', 'UNID', 8)",
            "insert into produtos (codigo, barras, nome, ncm, cfop, csosn, und, venda) "
            "values (7, '', 'CAFE', '21011110', '5102', 'X', 'UNID', 5)",
        });
    }
    // Undoes the crt = 3 that a test may write; SetUpTestSuite writes the settings only once, so
    // without this the later tests would run outside the simplified regime.
    void TearDown() override {
        Grava("update configuracao set crt = 1");
        NFCeFixture::TearDown();
    }
    // Built on first use and shared by every test of the process.
    static TValidadorNFe& Validador() {
        static TValidadorNFe v;
        return v;
    }
    // The order 10 (beer, dish with service charge, a dessert) paid with
    // cash and credit card, written as an NFC-e and filled into `nfe`.
    void Preenche(TNFe& nfe, const TCartaoNFCe& cartao = {{1, "ab12"}}) {
        Pedido(10, {{1, "2", "10", "20"}, {2, "1", "30", "30"}, {6, "1", "8", "8"}},
               {{1, "50"}, {2, "20"}, {4, "2"}}, "2", "5.80");
        // Each entry of `cartao` pairs a card_bandeira code with an authorisation; here 1
        // (MASTERCARD) with "ab12" goes to the credit payment.
        const std::optional<TNFCeGravada> gravada =
            TRegistroNFCe(10, "123.456.789-09", "JOSÉ D'ÁVILA", Currency(2), cartao).Grava();
        ASSERT_TRUE(gravada);
        TModeloNFCe(gravada->Codigo).Preenche(nfe);
        nfe.infNFe.Versao = 4.0;  // given by the document list
    }
    // One alert or error per line, for failure messages; an empty list gives "".
    static std::string Juntar(const std::vector<std::string>& linhas) {
        std::string r;
        for (const std::string& l : linhas) r += l + "\n";
        return r;
    }
};

TEST_F(ModeloNFCeTest, TheFilledDocumentIsWrittenSignedValidAndVerified) {
    TNFe nfe;
    Preenche(nfe);
    TNFeXmlWriter writer(nfe);
    writer.GerarXml();
    EXPECT_TRUE(writer.ListaDeAlertas.empty()) << Juntar(writer.ListaDeAlertas);
    const std::string assinado = Validador().Assinar(writer.Document().Xml());
    // gtest builds the streamed message only on failure, so the schema is checked a second time
    // only to show its errors.
    EXPECT_TRUE(Validador().ErrosEsquema(assinado).empty()) << Juntar(Validador().ErrosEsquema(assinado));
    EXPECT_TRUE(Validador().Verificar(assinado));
    // In homologation the writer puts its own text in place of the buyer's name.
    EXPECT_NE(assinado.find("<dest><CPF>12345678909</CPF>"), std::string::npos);
    EXPECT_NE(assinado.find("<tPag>03</tPag><vPag>20.00</vPag><card><tpIntegra>2</tpIntegra><tBand>02</tBand>"
                            "<cAut>ab12</cAut></card>"),
              std::string::npos);
    // 50 + 20 paid less vNF 61.80.
    EXPECT_NE(assinado.find("<vTroco>8.20</vTroco>"), std::string::npos);
    // From crt = 1 and aliquota_simples = 4.5, written with a decimal comma and two places.
    EXPECT_NE(assinado.find("<infCpl>Empresa Optante pelo Simples Nacional. Aliquota: 4,50 %</infCpl>"),
              std::string::npos);
}

TEST_F(ModeloNFCeTest, FieldsComeFromTheRowsAndTheSettings) {
    TNFe nfe;
    Preenche(nfe);
    // The test's only nfce row; its id must be the document's cNF.
    const std::string nota = Consulta("select numero || '|' || serie || '|' || id from nfce");
    EXPECT_EQ(std::to_string(nfe.Ide.nNF) + "|" + std::to_string(nfe.Ide.serie) + "|" + std::to_string(nfe.Ide.cNF),
              nota);
    EXPECT_EQ(nfe.Ide.modelo, 65);
    EXPECT_EQ(nfe.Ide.tpAmb, taHomologacao);
    EXPECT_EQ(nfe.Ide.cUF, 35);
    // The settings row's codcidade, whose first two digits are the cUF above.
    EXPECT_EQ(nfe.Ide.cMunFG, 3550308);
    EXPECT_EQ(nfe.Ide.verProc, "5.00");
    // Punctuation is stripped from the settings' CNPJ and IE.
    EXPECT_EQ(nfe.Emit.CNPJCPF, "11222333000181");
    EXPECT_EQ(nfe.Emit.IE, "110042490114");
    EXPECT_EQ(nfe.Emit.CRT, crtSimplesNacional);
    EXPECT_EQ(nfe.Emit.EnderEmit.cPais, 1058);

    // Three order lines plus one service/couvert line for the 5.80 service.
    ASSERT_EQ(nfe.Det.Count(), 4);
    const TProd& cerveja = nfe.Det[0].Prod;
    EXPECT_EQ(cerveja.cEAN, "7891234567895");
    EXPECT_EQ(cerveja.NCM, "22030000");
    EXPECT_EQ(cerveja.vProd, Currency(20));
    // The NCM stored as '2011000' is padded back to eight digits.
    EXPECT_EQ(nfe.Det[1].Prod.NCM, "02011000");
    EXPECT_EQ(nfe.Det[0].Imposto.ICMS.CSOSN, csosn500);
    // Product 6's CSOSN '999' reads as 101.
    EXPECT_EQ(nfe.Det[2].Imposto.ICMS.CSOSN, csosn101);  // 999
    EXPECT_EQ(nfe.Det[3].Prod.xProd, "TAXA DE SERVICO/COUVERT");
    EXPECT_EQ(nfe.Det[3].Prod.NCM, "00000000");
    // Product 1's ipfederal 13.45 % of vProd 20 = 2.69.
    EXPECT_EQ(nfe.Det[0].Imposto.vTotTrib, Currency::FromString("2.69"));

    // 58 of products plus the 5.80 service line; vNF = 63.80 - 2 of discount.
    EXPECT_EQ(nfe.Total.ICMSTot.vProd, Currency::FromString("63.80"));
    EXPECT_EQ(nfe.Total.ICMSTot.vDesc, Currency(2));
    EXPECT_EQ(nfe.Total.ICMSTot.vNF, Currency::FromString("61.80"));
    ASSERT_EQ(nfe.pag.Count(), 2);  // the discount form ("90") stays out
    EXPECT_EQ(nfe.pag[0].tPag, fpDinheiro);
    EXPECT_EQ(nfe.pag[0].tBand, bcNenhuma);
    EXPECT_EQ(nfe.pag[1].tPag, fpCartaoCredito);
    EXPECT_EQ(nfe.pag[1].tpIntegra, tiPagNaoIntegrado);
    EXPECT_EQ(nfe.pag[1].tBand, bcMasterCard);
    EXPECT_EQ(nfe.pag[1].cAut, "ab12");
    EXPECT_EQ(nfe.pag.vTroco, Currency::FromString("8.20"));  // 70.00 - 61.80
}

// With a company outside the simplified regime no CSOSN is read.
TEST_F(ModeloNFCeTest, OnlyTheSimplifiedRegimeReadsTheCSOSN) {
    // TearDown puts crt back to 1.
    Grava("update configuracao set crt = 3");
    TNFe nfe;
    Preenche(nfe);
    EXPECT_EQ(nfe.Emit.CRT, crtRegimeNormal);
    EXPECT_EQ(nfe.Det[0].Imposto.ICMS.CSOSN, csosnVazio);
}

// Both orders are written; the failure comes only when the model is filled.
TEST_F(ModeloNFCeTest, ACSOSNThatIsNoNumberOrAnUnknownBrandStopTheFill) {
    Pedido(20, {{7, "1", "5", "5"}}, {{1, "5"}});
    const std::optional<TNFCeGravada> cafe = TRegistroNFCe(20, "", "", Currency()).Grava();
    ASSERT_TRUE(cafe);
    TNFe nfe;
    // Product 7's CSOSN 'X' is not a number.
    EXPECT_THROW(TModeloNFCe(cafe->Codigo).Preenche(nfe), EConvertError);

    Pedido(21, {{1, "1", "10", "10"}}, {{3, "10"}});
    // Paid by debit with brand code 99, which has no card_bandeira row.
    const std::optional<TNFCeGravada> cerveja = TRegistroNFCe(21, "", "", Currency(), {{99, "X"}}).Grava();
    ASSERT_TRUE(cerveja);
    TNFe outra;
    EXPECT_THROW(TModeloNFCe(cerveja->Codigo).Preenche(outra), Exception);
}

// Each card payment with the brand and authorisation typed for it; points
// as a loyalty programme and a voucher without code as "Outros" with its
// name: the payments less the change make the total.
TEST_F(ModeloNFCeTest, EveryPaymentEntersWithItsOwnCardData) {
    Pedido(30, {{1, "3", "10", "30"}, {2, "1", "30", "30"}}, {{2, "20"}, {0, "5"}, {3, "25"}, {5, "8"}, {1, "10"}});
    const std::optional<TNFCeGravada> gravada =
        TRegistroNFCe(30, "", "", Currency(), {{0, "CRED1"}, {5, "DEB2"}}).Grava();
    ASSERT_TRUE(gravada);
    TNFe nfe;
    TModeloNFCe(gravada->Codigo).Preenche(nfe);
    nfe.infNFe.Versao = 4.0;
    ASSERT_EQ(nfe.pag.Count(), 5);
    const struct {
        TFormaPagamento tPag;
        const char* xPag;
        const char* vPag;
        TBandeiraCartao tBand;
        const char* cAut;
    } esperados[] = {
        {fpCartaoCredito, "", "20", bcVisa, "CRED1"},
        {fpProgramaFidelidade, "", "5", bcNenhuma, ""},
        {fpCartaoDebito, "", "25", bcElo, "DEB2"},
        {fpOutro, "VALE", "8", bcNenhuma, ""},
        {fpDinheiro, "", "10", bcNenhuma, ""},
    };
    Currency pago;
    for (int i = 0; i < 5; ++i) {
        const auto& e = esperados[i];
        EXPECT_EQ(nfe.pag[i].tPag, e.tPag) << i;
        EXPECT_EQ(nfe.pag[i].xPag, e.xPag) << i;
        EXPECT_EQ(nfe.pag[i].vPag, Currency::FromString(e.vPag)) << i;
        EXPECT_EQ(nfe.pag[i].tBand, e.tBand) << i;
        EXPECT_EQ(nfe.pag[i].cAut, e.cAut) << i;
        pago += nfe.pag[i].vPag;
    }
    EXPECT_EQ(nfe.pag.vTroco, Currency(8));
    // 68 - 8 = 60, the order's total.
    EXPECT_EQ(pago - nfe.pag.vTroco, nfe.Total.ICMSTot.vNF);
    TNFeXmlWriter writer(nfe);
    writer.GerarXml();
    const std::string assinado = Validador().Assinar(writer.Document().Xml());
    EXPECT_TRUE(Validador().ErrosEsquema(assinado).empty()) << Juntar(Validador().ErrosEsquema(assinado));
    EXPECT_NE(assinado.find("<tPag>19</tPag><vPag>5.00</vPag></detPag>"), std::string::npos);
    EXPECT_NE(assinado.find("<tPag>99</tPag><xPag>VALE</xPag><vPag>8.00</vPag></detPag>"),
              std::string::npos);
}

} // namespace
