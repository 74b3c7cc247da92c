// The NFC-e rows of a closed order and the routines that feed them.
#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "pos/nfce/uRegistroNFCe.h"
#include "pos/nfce/uRotinasNFCe.h"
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
                                       "51.50|56.50|6.00|0.00|2.69|true"});
    EXPECT_EQ(Consulta("select id from nfce where codigo = " + c), std::to_string(gravada->Id));
    EXPECT_EQ(Itens(gravada->Codigo, "nitem, codprod, ean, ncm, cest, cfop, csosn, descricao, und, qtd, punit, "
                                     "ptotal, vdesc, icmsvtottrib"),
              (std::vector<std::string>{
                  "1|1|7891234567895|22030000|0302100|5405|500|CERVEJA LONG NECK|UN|2.000|10.00|20.00|0.39|2.69",
                  "2|2|SEM GTIN|02011000||5102|102|FILE A PARMEGIANA|PRATO|1.000|31.50|31.50|0.61|0.00",
              }));
    // Cash, credit card and points (as a loyalty programme) enter; the discount form is the discount.
    EXPECT_EQ(Linhas("select forma, valor, xpag from NFCE_PAGCAIXA where nfce = " + c + " order by forma"),
              (std::vector<std::string>{"0|30.00|", "14|5.00|", "2|21.50|"}));
    EXPECT_EQ(Consulta("select geral_nfce || '|' || geral_lote from configuracao"), "42|8");
}

// 10.00, 10.00 and 10.01 with 1.00 off 30.01: 0.33 each, and the cent left
// goes to the largest remainder.
TEST_F(RegistroNFCeTest, TheCentLeftGoesToTheLargestRemainder) {
    Pedido(60, {{3, "1", "10", "10"}, {3, "1", "10", "10"}, {3, "1", "10.01", "10.01"}}, {{1, "29.01"}}, "1");
    const auto gravada = Registra(60, "1");
    ASSERT_TRUE(gravada);
    EXPECT_EQ(Itens(gravada->Codigo, "vdesc"), (std::vector<std::string>{"0.33", "0.33", "0.34"}));
    EXPECT_EQ(Consulta("select troco from nfce where codigo = " + std::to_string(gravada->Codigo)), "0.00");
}

// A service charge and a couvert are one item, with its own share.
TEST_F(RegistroNFCeTest, ServiceChargeAndCouvertAreOneItemWithItsShare) {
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
    EXPECT_EQ(Itens(gravada->Codigo, "vdesc"), (std::vector<std::string>{"0.75", "0.75"}));
}

// Shares in whole cents, each between 0 and its item's value, adding up to
// the discount; the cents left go to the largest remainders.
TEST(RateiaDesconto, SharesAreWholeCentsWithinEachItemAndAddUpExactly) {
    auto reais = [](const char* v) { return Currency::FromString(v); };
    std::vector<Currency> trintaDeUm(30, Currency(1));
    std::vector<Currency> trintaDeDez(30, Currency(10));
    trintaDeDez.push_back(reais("0.10"));
    const struct {
        const char* caso;
        Currency desconto;
        std::vector<Currency> valores;
    } casos[] = {
        {"30 x 1,00 com 0,20", reais("0.20"), trintaDeUm},
        {"30 x 10,00 + 0,10 com 1,34", reais("1.34"), trintaDeDez},
        {"o pedido inteiro", reais("300.10"), trintaDeDez},
        {"sem desconto", Currency(), trintaDeUm},
        {"um item", reais("0.07"), {reais("0.07")}},
        {"itens de zero", reais("0.05"), {Currency(), reais("0.10"), Currency()}},
    };
    for (const auto& c : casos) {
        const std::vector<Currency> partes = RateiaDesconto(c.desconto, c.valores);
        ASSERT_EQ(partes.size(), c.valores.size()) << c.caso;
        Currency soma;
        for (size_t i = 0; i < partes.size(); ++i) {
            EXPECT_EQ(partes[i], partes[i].Round(2)) << c.caso << " item " << i;
            EXPECT_GE(partes[i], Currency()) << c.caso << " item " << i;
            EXPECT_LE(partes[i], c.valores[i]) << c.caso << " item " << i;
            soma += partes[i];
        }
        EXPECT_EQ(soma, c.desconto) << c.caso;
    }
    // The proportional parts: 0.20 over 30 equal items is one cent for the first 20.
    const auto partes = RateiaDesconto(reais("0.20"), trintaDeUm);
    EXPECT_EQ(partes.front(), reais("0.01"));
    EXPECT_EQ(partes.back(), Currency());
    // 1.34 off 300.10: the 0.10 item's share is 0.00 (its part is 0.0004...).
    EXPECT_EQ(RateiaDesconto(reais("1.34"), trintaDeDez).back(), Currency());
}

TEST(RateiaDesconto, ADiscountTheItemsCannotCarryIsRefused) {
    EXPECT_THROW(RateiaDesconto(Currency::FromString("30.01"), {Currency(10), Currency(20)}), Exception);
    EXPECT_THROW(RateiaDesconto(Currency::FromString("0.01"), {}), Exception);
    EXPECT_THROW(RateiaDesconto(Currency::FromString("-1"), {Currency(10)}), Exception);
}

// Every payment enters, so that the payments less the change make the
// total: points as a loyalty programme, a voucher without code as "Outros"
// with its name; the discount form is already the discount.
TEST_F(RegistroNFCeTest, EveryPaymentButTheDiscountFormEntersTheNFCe) {
    Pedido(85, {{3, "3", "10", "30"}}, {{1, "10"}, {0, "5"}, {5, "12"}, {4, "3"}}, "3");
    const auto gravada = Registra(85, "3");
    ASSERT_TRUE(gravada);
    const std::string c = std::to_string(gravada->Codigo);
    EXPECT_EQ(Linhas("select forma, valor, xpag from NFCE_PAGCAIXA where nfce = " + c + " order by forma"),
              (std::vector<std::string>{"0|10.00|", "14|5.00|", "17|12.00|VALE"}));
    EXPECT_EQ(Consulta("select pago || '|' || troco || '|' || (apagar - desconto) from nfce where codigo = " + c),
              "27.00|0.00|27.00");
}

// Refused before a number is drawn: the number is not spent, nothing written.
TEST_F(RegistroNFCeTest, ADiscountAboveTheOrdersValueDrawsNoNumber) {
    const struct {
        const char* caso;
        std::vector<TLinha> linhas;
        const char* desconto;
    } casos[] = {
        {"nada a pagar", {{3, "1", "0", "0"}}, "1"},
        {"um centavo acima", {{3, "1", "10", "10"}, {3, "2", "10", "20"}}, "30.01"},
    };
    int pedido = 110;
    for (const auto& c : casos) {
        Pedido(pedido, c.linhas, {{1, "10"}}, c.desconto);
        EXPECT_THROW(Registra(pedido, c.desconto), Exception) << c.caso;
        EXPECT_EQ(Consulta("select geral_nfce from configuracao"), "41") << c.caso;
        EXPECT_EQ(Consulta("select count(*) from nfce"), "0") << c.caso;
        ++pedido;
    }
}

TEST_F(RegistroNFCeTest, AnOrderThatDoesNotExistDrawsNoNumberAndWritesNothing) {
    EXPECT_THROW(Registra(999), Exception);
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
    Pedido(101, {{1, "1", "10", "10"}}, {{1, "10"}});
    const auto a = Registra(100);
    const auto b = Registra(101);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->Codigo, a->Codigo + 1);
    EXPECT_EQ(b->Numero.Numero, a->Numero.Numero + 1);
    EXPECT_NE(a->Id, b->Id);
    EXPECT_EQ(Consulta("select count(distinct codigo) from nfce_itens"), "2");
}

} // namespace
