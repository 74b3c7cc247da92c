// Seeded random orders issued as NFC-e through the real routines, in
// production, against the fake authority with the real one's business
// rules: 1 to 120 lines with fractional quantities, additions and discounts,
// order discounts, service charge and couvert, 1 to 4 payments among cash
// (with change), cards, loyalty points and a voucher without NFC-e code,
// buyers with and without CPF/CNPJ and names with symbols. Each document is
// read back and its sums checked. The seed is printed; PDV_SEMENTE replays
// one and PDV_PEDIDOS sets how many orders run.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fiscal/services/FiscNFe.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "pos/nfce/uEmissaoNFCe.h"
#include "tests/pos/nfce/NFCeFixture.h"
#include "tests/support/Arquivos.h"
#include "tests/support/fiscal/InstalacaoFiscalTeste.h"
#include "tests/support/fiscal/NFeValidacao.h"
#include "tests/support/fiscal/RegrasAutorizacaoTeste.h"
#include "tests/support/SementeTeste.h"

namespace {

namespace fs = std::filesystem;

// Writes a non-negative amount in cents as units, a dot and two decimals: 1505 gives "15.05" and 7
// gives "0.07".
std::string Reais(long long centavos) {
    std::string r = std::to_string(centavos / 100) + ".";
    const long long c = centavos % 100;
    return r + (c < 10 ? "0" : "") + std::to_string(c);
}

// A CPF or CNPJ with its check digits right, from random digits.
std::string Documento(std::mt19937& g, bool cnpj) {
    std::uniform_int_distribution<int> digito(0, 9);
    std::string d;
    for (int i = 0; i < (cnpj ? 12 : 9); ++i) d += static_cast<char>('0' + digito(g));
    // A base of one repeated digit is changed in its first digit, so 111111111 becomes 211111111.
    if (d.find_first_not_of(d[0]) == std::string::npos) d[0] = d[0] == '1' ? '2' : '1';
    // Two rounds each append one check digit computed over every digit so far, so the second check
    // digit also covers the first.
    for (int n = 0; n < 2; ++n) {
        int soma = 0;
        if (cnpj) {
            int peso = 2;
            // CNPJ weights run 2 to 9 from the rightmost digit and wrap back to 2. A remainder
            // below 2 gives 0; any other gives 11 minus the remainder.
            for (int i = static_cast<int>(d.size()) - 1; i >= 0; --i) {
                soma += (d[i] - '0') * peso;
                peso = peso == 9 ? 2 : peso + 1;
            }
            const int r = soma % 11;
            d += static_cast<char>('0' + (r < 2 ? 0 : 11 - r));
        } else {
            const int tamanho = static_cast<int>(d.size());
            // CPF weights run from length+1 down to 2, which is 10..2 for the first check digit
            // and 11..2 for the second. A result of 10 becomes 0 through the final % 10.
            for (int i = 0; i < tamanho; ++i) soma += (d[i] - '0') * (tamanho + 1 - i);
            d += static_cast<char>('0' + (soma * 10) % 11 % 10);
        }
    }
    return d;
}

class PedidosAleatoriosNFCeTest : public NFCeFixture {
protected:
    void SetUp() override {
        NFCeFixture::SetUp();
        instalacao_ = std::make_unique<TInstalacaoFiscalTeste>("aleatorios");
        const fs::path pasta = instalacao_->Pasta();
        fs::copy_file(instalacao_->Pki().ClientePfx, pasta / "store" / "empresa.pfx");
        // Products whose names carry the signs a menu has.
        GravaTodos({
            SqlEmpresa(pasta, instalacao_->Pki(), 1),
            "update produtos set nome = 'CHOPP ½ LITRO – Nº 1 “ESPECIAL” €5' where codigo = 4",
            "update produtos set nome = 'PORÇÃO DE CAMARÃO & FRITAS <GRANDE>' where codigo = 2",
        });
        DM->NFCe.SSL().PastaCertificados = (pasta / "store").string();
        DM->NFCe.Configuracoes().Arquivos().SetIniServicos((pasta / "FiscNFeServicos.ini").string());
    }
    void TearDown() override {
        // Each internal error the authority recorded becomes a test failure. The installation is
        // released only after the base teardown.
        for (const std::string& erro : instalacao_->Autoridade().ErrosInternos()) ADD_FAILURE() << erro;
        NFCeFixture::TearDown();
        instalacao_.reset();
    }

    // One random closed order; the buyer and the card data to issue it with.
    struct TEmissao {
        Currency Desconto;
        std::string Documento, Nome;
        TCartaoNFCe Cartoes;
    };
    // Amounts are kept in integer cents and quantities in thousandths. The same sums are then
    // written into the order as text.
    TEmissao SorteiaPedido(std::mt19937& g, int pedido) {
        auto entre = [&](long long a, long long b) { return std::uniform_int_distribution<long long>(a, b)(g); };
        std::vector<TLinha> linhas;
        long long total = 0;
        // One order in four has 60 to 120 lines; the rest have 1 to 12.
        const int n = static_cast<int>(entre(0, 3) == 0 ? entre(60, 120) : entre(1, 12));
        for (int i = 0; i < n; ++i) {
            // One line in three gets a fractional quantity from 0.001 to 5.000; the others get a
            // whole 1 to 6.
            const long long milesimos = entre(0, 2) == 0 ? entre(1, 5000) : entre(1, 6) * 1000;  // quantity
            const long long unitario = entre(50, 15000), acrescimo = entre(0, 3) == 0 ? entre(1, 500) : 0;
            // The line discount stays below the unit price, so unit + addition - discount is
            // always positive.
            const long long desconto = entre(0, 4) == 0 ? entre(0, unitario - 1) : 0;
            // ptotal = quantity x (unit + addition - discount), to cents half up.
            const long long cents = (milesimos * (unitario + acrescimo - desconto) + 500) / 1000;
            // A line that rounds to zero cents is left out of the order.
            if (cents == 0) continue;
            total += cents;
            // The quantity text pads the thousandths through 1000 + rest: 1500 gives "1.500" and 7
            // gives "0.007".
            linhas.push_back({static_cast<int>(entre(1, 4)), std::to_string(milesimos / 1000) + "." +
                                                                 std::to_string(1000 + milesimos % 1000).substr(1),
                              Reais(unitario), Reais(cents), Reais(acrescimo), Reais(desconto)});
        }
        // If every line rounded to zero, the order is drawn again from the same generator, so a
        // seed still replays the same run.
        if (linhas.empty()) return SorteiaPedido(g, pedido);
        // Half the orders carry a service charge of 10% of the lines, half up: 1234 cents gives
        // 123.
        const long long servico = entre(0, 1) ? (total + 5) / 10 : 0;
        const long long couvert = entre(0, 2) == 0 ? entre(1, 4000) : 0;
        const long long apagar = total + servico + couvert;
        // One order in three gets an order discount from 1 to apagar-1, so something always
        // remains to pay.
        const long long desconto = entre(0, 2) == 0 ? entre(1, apagar - 1) : 0;
        long long resta = apagar - desconto;

        // The order discount is paid with the discount form; the rest with 1 to 4 forms.
        std::vector<TPagamento> pagamentos;
        if (desconto > 0) pagamentos.push_back({4, Reais(desconto)});
        const int formas[] = {1, 2, 3, 0, 5};
        const int k = static_cast<int>(entre(1, 4));
        TEmissao e;
        for (int i = 0; i < k && resta > 0; ++i) {
            const int forma = formas[entre(0, 4)];
            // Every payment but the last takes 1..resta; the last takes whatever remains. The loop
            // stops early once nothing is left.
            const long long valor = i == k - 1 ? resta : entre(1, resta);
            long long pago = valor;
            // Only the last payment, when it is form 1, may overpay by up to 50.00, half the time;
            // ConfereDocumento subtracts vTroco for this.
            if (forma == 1 && i == k - 1 && entre(0, 1)) pago += entre(1, 5000);  // cash with change
            pagamentos.push_back({forma, Reais(pago)});
            // Only forms 2 and 3 add a card entry, with a random authorisation code.
            if (forma == 2 || forma == 3)
                e.Cartoes.push_back({static_cast<int>(entre(0, 2)) == 2 ? 5 : static_cast<int>(entre(0, 1)),
                                     "AUT" + std::to_string(entre(1, 999999))});
            resta -= valor;
        }
        if (resta > 0) pagamentos.push_back({1, Reais(resta)});
        Pedido(pedido, linhas, pagamentos, Reais(desconto), Reais(servico), Reais(couvert));

        e.Desconto = Currency::FromString(Reais(desconto));
        // Each buyer has one chance in three of no document, of a CPF, or of a CNPJ.
        const long long quem = entre(0, 2);
        if (quem > 0) e.Documento = Documento(g, quem == 2);
        static const char* nomes[] = {"JOSÉ D'ÁVILA & FILHOS", "MARIA “MARI” SOUZA – Nº 7",
                                      "CAFÉ <DO> PONTO ½", "",
                                      "ANA BEATRIZ CONCEIÇÃO DOS SANTOS PEREIRA DE ALBUQUERQUE"};
        // The names include an empty one and a long one.
        e.Nome = nomes[entre(0, 4)];
        return e;
    }

    // What the document must hold, read back from its authorised XML.
    void ConfereDocumento(const std::string& arquivo) {
        const std::string xml = LerArquivo(arquivo);
        const TLeituraNFe d(xml);
        ASSERT_TRUE(d.Valido());
        auto c = [](const std::string& t) { return TLeituraNFe::Centavos(t); };
        long long produtos = 0, descontos = 0, outros = 0;
        // Sums vProd, vDesc and vOutro over every item, with a missing tag counted as zero.
        for (auto* det : d.Nos("infNFe/det")) {
            const long long vProd = c(d.Texto("prod/vProd", det));
            const std::string vDesc = d.Texto("prod/vDesc", det);
            const long long desconto = vDesc.empty() ? 0 : c(vDesc);
            EXPECT_GE(desconto, 0) << d.Texto("@nItem", det);
            EXPECT_LE(desconto, vProd) << d.Texto("@nItem", det);
            produtos += vProd;
            descontos += desconto;
            const std::string vOutro = d.Texto("prod/vOutro", det);
            outros += vOutro.empty() ? 0 : c(vOutro);
        }
        const long long vNF = c(d.Texto("infNFe/total/ICMSTot/vNF"));
        // The note total must equal products - discounts + others; for example 1500 - 100 + 50 =
        // 1450.
        EXPECT_EQ(produtos - descontos + outros, vNF);
        long long pagos = 0;
        for (auto* pag : d.Nos("infNFe/pag/detPag")) pagos += c(d.Texto("vPag", pag));
        const std::string troco = d.Texto("infNFe/pag/vTroco");
        // The payments minus any change must also equal vNF.
        EXPECT_EQ(pagos - (troco.empty() ? 0 : c(troco)), vNF);
        EXPECT_EQ(ErrosEsquemaXsd(xml, SchemasNFe + "/procNFe_v4.00.xsd"), std::vector<std::string>{});
    }

    std::unique_ptr<TInstalacaoFiscalTeste> instalacao_;
};

TEST_F(PedidosAleatoriosNFCeTest, EveryRandomOrderIsAuthorisedAndAddsUp) {
    const unsigned long semente = SementeDoTeste("PedidosAleatoriosNFCe");
    // Forty orders are run unless PDV_PEDIDOS says otherwise.
    const unsigned long pedidos = Ambiente("PDV_PEDIDOS", 40);
    SCOPED_TRACE("semente " + std::to_string(semente));
    std::mt19937 g(semente);
    // The counter is read before the run, so the final check compares how far it moved with the
    // number of authorised rows.
    const int numeroInicial = std::stoi(Consulta("select geral_nfce from configuracao"));
    for (unsigned long i = 0; i < pedidos; ++i) {
        const int pedido = 1000 + static_cast<int>(i);
        const TEmissao e = SorteiaPedido(g, pedido);
        SCOPED_TRACE("pedido " + std::to_string(pedido));
        // Dialogs are cleared so a failure shows only this order's messages.
        dialogos_->ClearShown();
        const bool emitida = EmitirNFCe(pedido, e.Documento, e.Nome, e.Desconto, e.Cartoes);
        std::string mensagens;
        for (const auto& m : dialogos_->Shown()) mensagens += m.text + "\n";
        ASSERT_TRUE(emitida) << mensagens;
        ASSERT_EQ(Consulta("select status from nfce where pedido = " + std::to_string(pedido)), "A") << mensagens;
        ConfereDocumento(Consulta("select xml from nfce where pedido = " + std::to_string(pedido)));
        // The run stops at the first failing order, which also skips the counter check.
        if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
    // No number spent without its authorised document.
    EXPECT_EQ(std::stoi(Consulta("select geral_nfce from configuracao")) - numeroInicial,
              std::stoi(Consulta("select count(*) from nfce where status = 'A'")));
}

} // namespace
