// The NFC-e rows of a closed order and the routines that feed them.
#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "pos/nfce/uRegistroNFCe.h"
#include "tests/pos/nfce/NFCeFixture.h"

namespace {

class RegistroNFCeTest : public NFCeFixture {
protected:
    std::optional<TNFCeGravada> Registra(int pedido, const std::string& desconto = "0") {
        return TRegistroNFCe(pedido, "12345678909", "JOSÉ D'ÁVILA", Currency::FromString(desconto)).Grava();
    }
    // The items of the NFC-e as another connection sees them.
    static std::vector<std::string> Itens(int nfce, const std::string& colunas) {
        return Linhas("select " + colunas + " from nfce_itens where codnfe = " + std::to_string(nfce) +
                      " order by nitem");
    }
};

TEST_F(RegistroNFCeTest, ProductFiscalData) {
    struct {
        int produto;
        const char* barras;
        const char* ncm;
    } casos[] = {
        {1, "7891234567895", "22030000"},  // 13 characters are kept
        {2, "SEM GTIN", "02011000"},       // 12 characters; the NCM gets its leading zero back
        {3, "SEM GTIN", "00000000"},       // NCM 0
        {4, "SEM GTIN", "00000000"},       // no barcode, no NCM
    };
    for (const auto& c : casos) {
        const TDadosFiscaisProduto d = DadosFiscaisProduto(dm_->transacao, c.produto);
        EXPECT_EQ(d.Barras, c.barras) << c.produto;
        EXPECT_EQ(d.NCM, c.ncm) << c.produto;
    }
    const TDadosFiscaisProduto cerveja = DadosFiscaisProduto(dm_->transacao, 1);
    EXPECT_EQ(cerveja.CEST + "|" + cerveja.CFOP + "|" + cerveja.CSOSN + "|" + cerveja.Nome + "|" + cerveja.Und,
              "0302100|5405|500|CERVEJA LONG NECK|UN");
    EXPECT_THROW(DadosFiscaisProduto(dm_->transacao, 99), Exception);
}

TEST_F(RegistroNFCeTest, ApproximateTaxIsTheFederalRateRoundedToCents) {
    EXPECT_EQ(ImpostoAproximado(dm_->transacao, 1, Currency(25)), Currency::FromString("3.36"));  // 3.3625
    EXPECT_EQ(ImpostoAproximado(dm_->transacao, 1, Currency::FromString("10.04")), Currency::FromString("1.35"));
    EXPECT_EQ(ImpostoAproximado(dm_->transacao, 2, Currency(25)), Currency());
    EXPECT_EQ(ImpostoAproximado(dm_->transacao, 99, Currency(25)), Currency());
}

TEST_F(RegistroNFCeTest, PaymentCodeOfAnOrderPrefersTheFirstCardPayment) {
    Pedido(1, {}, {});
    Pedido(2, {}, {{1, "10"}});
    Pedido(3, {}, {{1, "10"}, {3, "5"}, {2, "5"}});
    Pedido(4, {}, {{5, "10"}, {1, "5"}});  // an empty code reads 0
    Pedido(5, {}, {{4, "1"}, {2, "9"}});
    EXPECT_EQ(FormaPagtoNFCe(dm_->transacao, 1), -1);
    EXPECT_EQ(FormaPagtoNFCe(dm_->transacao, 2), 0);
    EXPECT_EQ(FormaPagtoNFCe(dm_->transacao, 3), 3);
    EXPECT_EQ(FormaPagtoNFCe(dm_->transacao, 4), 0);
    EXPECT_EQ(FormaPagtoNFCe(dm_->transacao, 5), 2);
}

TEST_F(RegistroNFCeTest, WritesTheOrderAsAnNFCeWithStatusRAndCommitsIt) {
    Pedido(50,
           {{1, "2", "10", "20"}, {2, "1", "30", "31.5", "2.5", "1"}},
           {{1, "30"}, {2, "21.5"}, {0, "5"}, {4, "1"}}, "1");
    const auto gravada = Registra(50, "1");
    ASSERT_TRUE(gravada);
    EXPECT_EQ(gravada->Numero.Numero, 42);
    EXPECT_EQ(gravada->Numero.Lote, 8);
    EXPECT_GE(gravada->Id, 1);
    EXPECT_LE(gravada->Id, 999999999);
    const std::string c = std::to_string(gravada->Codigo);

    // Seen by another connection: committed before anything is sent.
    EXPECT_EQ(Linhas("select pedido, operacao, numero, serie, lote, modelo, tiponota, tipoemissao, ambiente, indpag, "
                     "cpf, nome, chave, protocolo, recibo, status, pdf, xml, total, desconto, apagar, pago, troco, "
                     "icmsvprod, icmstotnac, data = current_date from nfce where codigo = " + c),
              std::vector<std::string>{"50|VENDA|42|2|8|65|1|0|2|0|12345678909|JOSÉ D'ÁVILA||||R|||51.50|1.00|"
                                       "51.50|51.50|1.00|0.00|2.69|true"});
    EXPECT_EQ(Consulta("select id from nfce where codigo = " + c), std::to_string(gravada->Id));
    EXPECT_EQ(Itens(gravada->Codigo, "nitem, codprod, ean, ncm, cest, cfop, csosn, descricao, und, qtd, punit, "
                                     "ptotal, vdesc, icmsvtottrib"),
              (std::vector<std::string>{
                  "1|1|7891234567895|22030000|0302100|5405|500|CERVEJA LONG NECK|UN|2.000|10.00|20.00|0.39|2.69",
                  "2|2|SEM GTIN|02011000||5102|102|FILE A PARMEGIANA|PRATO|1.000|31.50|31.50|0.61|0.00",
              }));
    // Cash and credit card enter; points (no code) and the discount form ("90") do not.
    EXPECT_EQ(Linhas("select forma, valor from NFCE_PAGCAIXA where nfce = " + c + " order by forma"),
              (std::vector<std::string>{"0|30.00", "2|21.50"}));
    EXPECT_EQ(Consulta("select geral_nfce || '|' || geral_lote from configuracao"), "42|8");
}

// 10.00, 10.00 and 10.01 with 1.00 off 30.01: 0.33 each, and the last line
// takes what is left.
TEST_F(RegistroNFCeTest, TheLastLineTakesWhatIsLeftOfTheDiscount) {
    Pedido(60, {{3, "1", "10", "10"}, {3, "1", "10", "10"}, {3, "1", "10.01", "10.01"}}, {{1, "29.01"}}, "1");
    const auto gravada = Registra(60, "1");
    ASSERT_TRUE(gravada);
    EXPECT_EQ(Itens(gravada->Codigo, "vdesc"), (std::vector<std::string>{"0.33", "0.33", "0.34"}));
    EXPECT_EQ(Consulta("select troco from nfce where codigo = " + std::to_string(gravada->Codigo)), "0.00");
}

// With a service charge or a couvert the remainder lands on their item,
// never on an order line.
TEST_F(RegistroNFCeTest, ServiceChargeAndCouvertAreOneItemThatTakesTheRemainder) {
    // Shares 0.75, 0.75, 0.75 and 0.76 make 3.01: the service item gives the cent back.
    Pedido(70, {{3, "1", "10", "10"}, {3, "1", "10", "10"}, {3, "1", "10.01", "10.01"}}, {{3, "37.11"}}, "3",
           "3.00", "7.10");
    const auto gravada = Registra(70, "3");
    ASSERT_TRUE(gravada);
    EXPECT_EQ(Itens(gravada->Codigo, "nitem, codprod, ean, ncm, cest, cfop, csosn, descricao, und, qtd, punit, "
                                     "ptotal, vdesc, icmsvtottrib"),
              (std::vector<std::string>{
                  "1|3|SEM GTIN|00000000||5102|102|AGUA|UNID|1.000|10.00|10.00|0.75|0.00",
                  "2|3|SEM GTIN|00000000||5102|102|AGUA|UNID|1.000|10.00|10.00|0.75|0.00",
                  "3|3|SEM GTIN|00000000||5102|102|AGUA|UNID|1.000|10.01|10.01|0.75|0.00",
                  "4|0|SEM GTIN|00000000||5102|102|TAXA DE SERVICO/COUVERT|UNID|1.000|10.10|10.10|0.75|0.00",
              }));
}

// The discount the caller holds wins over the order's own column.
TEST_F(RegistroNFCeTest, TheItemsSharesAddUpToTheCallersDiscount) {
    Pedido(80, {{3, "1", "10", "10"}, {3, "1", "10", "10"}}, {{1, "20"}}, "2");
    const auto gravada = Registra(80, "1.50");
    ASSERT_TRUE(gravada);
    EXPECT_EQ(Itens(gravada->Codigo, "vdesc"), (std::vector<std::string>{"1.00", "0.50"}));
}

TEST_F(RegistroNFCeTest, AnOrderThatDoesNotExistDrawsNoNumberAndWritesNothing) {
    EXPECT_FALSE(Registra(999));
    EXPECT_EQ(Consulta("select geral_nfce from configuracao"), "41");
    EXPECT_EQ(Consulta("select count(*) from nfce"), "0");
}

// A failure half-way leaves no row of the NFC-e; its number stays spent.
TEST_F(RegistroNFCeTest, AFailureRollsBackEveryRowAndKeepsTheNumberSpent) {
    struct {
        const char* caso;
        std::vector<TLinha> linhas;
        std::string desconto;
    } casos[] = {
        {"produto apagado", {{3, "1", "10", "10"}, {99, "1", "5", "5"}}, "0"},
        {"nada a pagar", {{3, "1", "0", "0"}}, "1"},
    };
    int pedido = 90;
    for (const auto& c : casos) {
        Pedido(pedido, c.linhas, {{1, "10"}}, c.desconto);
        const std::string antes = Consulta("select geral_nfce from configuracao");
        EXPECT_THROW(Registra(pedido, c.desconto), Exception) << c.caso;
        EXPECT_EQ(Consulta("select count(*) from nfce"), "0") << c.caso;
        EXPECT_EQ(Consulta("select count(*) from nfce_itens"), "0") << c.caso;
        EXPECT_EQ(Consulta("select count(*) from NFCE_PAGCAIXA"), "0") << c.caso;
        EXPECT_EQ(Consulta("select geral_nfce from configuracao"), std::to_string(std::stoi(antes) + 1)) << c.caso;
        ++pedido;
    }
}

// Every issue draws a numeric code of its own and the next row codes.
TEST_F(RegistroNFCeTest, EachIssueHasItsOwnCodesAndNumber) {
    Pedido(100, {{1, "1", "10", "10"}}, {{1, "10"}});
    const auto a = Registra(100);
    const auto b = Registra(100);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->Codigo, a->Codigo + 1);
    EXPECT_EQ(b->Numero.Numero, a->Numero.Numero + 1);
    EXPECT_NE(a->Id, b->Id);
    EXPECT_EQ(Consulta("select count(distinct codigo) from nfce_itens"), "2");
}

} // namespace
