// The authority's business rules on the facts of one NFC-e: a sound document
// passes; each broken rule is reported with its official code and text, in
// the authority's order; and the facts taken from the model are the ones the
// writer puts in the XML.
#include <gtest/gtest.h>

#include <functional>

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/model/FiscNFe.Classes.h"
#include "fiscal/nfe/FiscNFe.ValidarRegras.h"
#include "tests/support/fiscal/NFeFixtures.h"

namespace {

// The same 36-character CSC is registered in Contexto under id 1 and hashed into the QR code, so
// the sound document's hash checks out.
const std::string kCSC = "0123456789ABCDEF0123456789ABCDEF0123";
const std::string kChaveNota = "35260511222333000181650010000001061482139570";

// Builds amounts from text so the fixture's cents are exact.
Currency R(const char* texto) { return Currency::FromString(texto); }

// Two items (one discounted, one with a service charge), cash with change
// and a card, issued a minute ago.
TDadosRegrasNFe Documento(const TContextoRegrasNFe& c) {
    // The totals agree with each other. vProd is 38.70 + 2.33 = 41.03, and vNF is 41.03 - 3.70 +
    // 0.23 = 37.56. Payments are 20.00 + 20.00 = 40.00, less change of 2.44. The items' last
    // amounts, 5.10 and 0.40, add up to vTotTrib 5.50.
    TDadosRegrasNFe d;
    d.Id = "NFe" + kChaveNota;
    d.modelo = "65";
    d.tpAmb = "2";
    d.tpEmis = "1";
    d.cUF = 35;
    // Dates are counted in days, so 1/(24*60) puts the issue one minute before Agora.
    d.dhEmi = c.Agora - 1.0 / (24 * 60);
    d.EmitCNPJ = "11222333000181";
    d.DestCPF = "52998224725";
    // Item 1 is 3 × 12.9 = 38.70. Item 2 is 7 × 0.333 = 2.331, written as 2.33.
    d.Itens = {{1, 12.9, 3, R("38.70"), R("3.70"), {}, {}, {}, R("5.10")},
               {2, 0.333, 7, R("2.33"), {}, {}, {}, R("0.23"), R("0.40")}};
    d.vProd = R("41.03");
    d.vDesc = R("3.70");
    d.vOutro = R("0.23");
    d.vNF = R("37.56");
    d.vTotTrib = R("5.50");
    d.Pagamentos = {{"01", R("20.00"), false, ""}, {"03", R("20.00"), true, "2"}};
    d.vTroco = R("2.44");
    // The last field, 1, matches the CSC id in Contexto. The case that writes 2 there expects code
    // 462.
    const std::string base = kChaveNota + "|2|2|1";
    // The hash is Sha1Hexa taken over the base followed by the CSC.
    d.qrCode = "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=" + base + "|" + Sha1Hexa(base + kCSC);
    return d;
}

TContextoRegrasNFe Contexto() {
    TContextoRegrasNFe c;
    c.tpAmb = "2";
    c.CSCs = {{1, kCSC}};
    // A fixed clock keeps the time rules independent of when the test runs.
    c.Agora = EncodeDateTime(2026, 12, 13, 10, 0, 0);
    return c;
}

// Keeps only the codes, in the order Validar reports them, so each case also checks that order.
std::vector<int> Codigos(const TDadosRegrasNFe& d, const TContextoRegrasNFe& c) {
    std::vector<int> r;
    for (const TRegraViolada& v : TNFeValidarRegras::Validar(d, c)) r.push_back(v.cStat);
    return r;
}

}  // namespace

TEST(ValidarRegras, ASoundDocumentPassesAndEachBrokenRuleHasItsCode) {
    const TContextoRegrasNFe c = Contexto();
    // The sound document must pass before any case runs; otherwise every case below would carry
    // extra codes.
    ASSERT_EQ(Codigos(Documento(c), c), std::vector<int>{});

    const double minuto = 1.0 / (24 * 60);
    struct Caso {
        const char* nome;
        std::function<void(TDadosRegrasNFe&)> quebrar;
        std::vector<int> codigos;
    };
    // Worked tolerances for the item cases. 3 × (12.9 + 0.02/3) = 38.72 is two cents over 38.70
    // and gives 629. 7 × 0.3342 = 2.3394 is under a cent from 2.33 and passes. 7 × 0.3343 = 2.3401
    // is just over a cent off and gives 629. For timing, four minutes ahead passes, while six
    // ahead or six behind does not.
    const Caso casos[] = {
        {"produção no endereço de homologação", [](auto& d) { d.tpAmb = "1"; }, {252}},
        {"seis minutos à frente", [&](auto& d) { d.dhEmi = c.Agora + 6 * minuto; }, {703}},
        {"quatro minutos à frente", [&](auto& d) { d.dhEmi = c.Agora + 4 * minuto; }, {}},
        {"seis minutos atrás", [&](auto& d) { d.dhEmi = c.Agora - 6 * minuto; }, {704}},
        {"atrasada em contingência off-line",
         [&](auto& d) {
             d.dhEmi = c.Agora - 60 * minuto;
             d.tpEmis = "9";
         },
         {}},
        {"NF-e atrasada", [&](auto& d) { d.dhEmi = c.Agora - 60 * minuto, d.modelo = "55"; }, {}},
        {"CNPJ do emitente", [](auto& d) { d.EmitCNPJ = "11222333000182"; }, {207}},
        {"emitente pessoa física", [](auto& d) { d.EmitCNPJ.clear(), d.EmitCPF = "52998224725"; }, {}},
        {"CNPJ do destinatário", [](auto& d) { d.DestCPF.reset(), d.DestCNPJ = "11111111111111"; }, {208}},
        {"CPF do destinatário", [](auto& d) { d.DestCPF = "52998224726"; }, {237}},
        {"item: dois centavos além do produto", [](auto& d) { d.Itens[0].vUnCom = 12.9 + 0.02 / 3; }, {629}},
        {"item: menos de um centavo de arredondamento", [](auto& d) { d.Itens[1].vUnCom = 0.3342; }, {}},
        {"item: pouco mais de um centavo", [](auto& d) { d.Itens[1].vUnCom = 0.3343; }, {629}},
        {"desconto acima do item",
         [](auto& d) {
             // Item 2's discount of 2.34 exceeds the item's 2.33 value. The discount total, vNF
             // and change all move by the same amount, so only 999 is reported.
             d.Itens[1].vDesc = R("2.34");
             d.vDesc += R("2.34");
             d.vNF -= R("2.34");
             d.vTroco += R("2.34");
         },
         {999}},
        {"total dos produtos", [](auto& d) { d.vProd += R("0.01"); }, {564, 610}},
        {"total do desconto", [](auto& d) { d.vDesc += R("0.01"); }, {537, 610}},
        {"total do frete", [](auto& d) { d.vFrete = R("1.00"); }, {535, 610}},
        {"total do seguro", [](auto& d) { d.vSeg = R("1.00"); }, {536, 610}},
        {"total de outras despesas", [](auto& d) { d.vOutro = R("0.00"); }, {604, 610}},
        {"total dos tributos", [](auto& d) { d.vTotTrib = R("5.49"); }, {685}},
        {"total dos tributos ausente", [](auto& d) { d.vTotTrib.reset(); }, {}},
        {"total da nota e pagamentos", [](auto& d) { d.vNF += R("1.00"), d.vTroco -= R("1.00"); }, {610}},
        {"cartão sem o grupo", [](auto& d) { d.Pagamentos[1].Cartao = false; }, {391}},
        {"cartão sem integração", [](auto& d) { d.Pagamentos[1].tpIntegra.clear(); }, {496}},
        {"troco a mais", [](auto& d) { d.vTroco += R("0.01"); }, {767}},
        {"NF-e sem pagamento que feche", [](auto& d) { d.modelo = "55", d.vTroco = {}, d.qrCode.clear(); }, {}},
        {"sem QR code", [](auto& d) { d.qrCode.clear(); }, {394}},
        {"QR sem chave", [](auto& d) { d.qrCode = "https://x/qrcode?p=|2|2|1|AB"; }, {396}},
        {"QR de outra chave", [](auto& d) { d.Id = "NFe" + kChaveNota.substr(0, 43) + "1"; }, {397}},
        {"QR com CSC não cadastrado",
         [](auto& d) {
             // Same key and hash scheme, but the last field is 2, an id Contexto does not
             // register.
             const std::string base = kChaveNota + "|2|2|2";
             d.qrCode = "https://x/qrcode?p=" + base + "|" + Sha1Hexa(base + kCSC);
         },
         {462}},
        {"QR com hash de outro CSC",
         [](auto& d) {
             const std::string base = kChaveNota + "|2|2|1";
             // The base is correct, but the hash uses a different CSC.
             d.qrCode = "https://x/qrcode?p=" + base + "|" + Sha1Hexa(base + "OUTRO");
         },
         {464}},
        {"várias regras de uma vez",
         [](auto& d) {
             // Three rules break at once, and the codes are expected in the order 252, 237, 767.
             d.tpAmb = "1";
             d.DestCPF = "11111111111";
             d.vTroco = {};
         },
         {252, 237, 767}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each case breaks its own fresh copy, so no case leaks into the next.
        TDadosRegrasNFe d = Documento(c);
        caso.quebrar(d);
        EXPECT_EQ(Codigos(d, c), caso.codigos);
    }
    TDadosRegrasNFe d = Documento(c);
    // Only the item discount is changed here, so the list is only asserted to be non-empty. Its
    // first entry must name item 2 in its text.
    d.Itens[1].vDesc = R("2.34");
    const auto violadas = TNFeValidarRegras::Validar(d, c);
    ASSERT_FALSE(violadas.empty());
    EXPECT_EQ(violadas[0].xMotivo, "Rejeição: Erro não catalogado (desconto maior que o valor do item [nItem:2])");
}

// The recipient's document is read as the writer writes it: up to eleven
// digits a CPF (zero-padded), more a CNPJ; a foreigner has neither.
TEST(ValidarRegras, FactsTakenFromTheModel) {
    TNFe nfe;
    nfefixtures::NFCeCartaoEDinheiroComTroco(nfe);
    // The totals, change and payment and item counts are compared directly with the model they
    // came from.
    const TDadosRegrasNFe d = TDadosRegrasNFe::DoModelo(nfe);
    EXPECT_EQ(d.modelo, "65");
    EXPECT_EQ(d.tpAmb, "2");
    EXPECT_EQ(d.tpEmis, "1");
    EXPECT_EQ(d.EmitCNPJ, "11222333000181");
    ASSERT_EQ(d.Itens.size(), static_cast<size_t>(nfe.Det.Count()));
    EXPECT_EQ(d.vNF, nfe.Total.ICMSTot.vNF);
    ASSERT_EQ(d.Pagamentos.size(), static_cast<size_t>(nfe.pag.Count()));
    EXPECT_EQ(d.vTroco, nfe.pag.vTroco);

    // Punctuation is stripped. Up to 11 digits are zero-padded to a CPF ("1234" becomes
    // 00000001234), and 12 digits are zero-padded to a 14-digit CNPJ. An empty document gives
    // neither, and an idEstrangeiro suppresses both even next to a valid CPF.
    struct {
        std::string documento;
        std::optional<std::string> cpf, cnpj;
        std::string idEstrangeiro;
    } casos[] = {
        {"529.982.247-25", "52998224725", std::nullopt, ""},
        {"1234", "00000001234", std::nullopt, ""},
        {"11.222.333/0001-81", std::nullopt, "11222333000181", ""},
        {"123456789012", std::nullopt, "00123456789012", ""},
        {"", std::nullopt, std::nullopt, ""},
        {"52998224725", std::nullopt, std::nullopt, "AB123"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.documento);
        nfe.Dest.CNPJCPF = caso.documento;
        nfe.Dest.idEstrangeiro = caso.idEstrangeiro;
        const TDadosRegrasNFe r = TDadosRegrasNFe::DoModelo(nfe);
        EXPECT_EQ(r.DestCPF, caso.cpf);
        EXPECT_EQ(r.DestCNPJ, caso.cnpj);
    }

    // Amounts as the writer rounds them, to the cent.
    nfe.Det[0].Prod.vDesc = R("0.0051");
    // 0.0049 rounds to 0.00, which reads as an absent vTotTrib, while the discount of 0.0051
    // rounds up to 0.01.
    nfe.Total.ICMSTot.vTotTrib = R("0.0049");
    const TDadosRegrasNFe r = TDadosRegrasNFe::DoModelo(nfe);
    EXPECT_EQ(r.Itens[0].vDesc, R("0.01"));
    EXPECT_FALSE(r.vTotTrib.has_value());
}
