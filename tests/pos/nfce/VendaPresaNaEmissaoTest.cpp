// The NFC-e of an order that another terminal holds in the middle of its own
// issue of it (its draw waiting, or the terminal switched off there, its
// connection kept by the server): as the closing's "Emitir agora" or
// Gerencial › Caixas issue it. Nothing is issued twice, and the cashier is
// told, as every save held by another terminal's is, whose save holds the
// order (by address) and what to do; once that save is gone the order is
// issued once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/ui/ScriptedDialogs.h"
#include "pos/nfce/uEmissaoNFCe.h"
#include "tests/pos/nfce/TerminaisNFCe.h"

namespace {

using namespace terminais;

class VendaPresaNaEmissao : public TerminaisNFCe {};

TEST_F(VendaPresaNaEmissao, AnOrderHeldByAnotherTerminalsIssueIsToldWithItsHolderAndIssuedOnceLater) {
    const TLoja& loja = Loja();
    loja.Pedidos(100, 1);
    auto outra = loja.Conecta();
    auto segura = std::make_unique<TDbTransaction>(*outra);
    {
        // As another terminal's issue of the order holds it (TravaPedido).
        TDbQuery q(*outra, segura.get());
        q.SetSQL("select codigo from pedido where codigo = 100 with lock");
        q.Open();
    }
    loja.ComoTerminal(10000, [&] {
        dialogos_->ClearShown();
        EXPECT_FALSE(EmitirNFCe(100, "", "", Currency(), {}));
        std::vector<std::string> textos;
        for (const auto& d : dialogos_->Shown()) textos.push_back(d.text);
        ASSERT_EQ(textos.size(), 1u);
        EXPECT_NE(textos[0].find("nenhuma NFC-e foi emitida"), std::string::npos) << textos[0];
        // Whose save holds it ("no terminal <address>", "no computador do
        // servidor"), and that a terminal switched off there is undone by the
        // server in about 2 minutes, as every other held save is told.
        EXPECT_NE(textos[0].find("por uma gravação em andamento n"), std::string::npos) << textos[0];
        EXPECT_NE(textos[0].find("cerca de 2 minutos"), std::string::npos) << textos[0];
        EXPECT_EQ(loja.Linhas("select status from nfce where pedido = 100"), std::vector<std::string>{});

        segura->Rollback();
        dialogos_->ClearShown();
        EXPECT_TRUE(EmitirNFCe(100, "", "", Currency(), {})) << dialogos_->ShownTexts();
        EXPECT_FALSE(EmitirNFCe(100, "", "", Currency(), {}));
    });
    EXPECT_EQ(loja.Linhas("select status from nfce where pedido = 100"), std::vector<std::string>{"A"});
    loja.ConfereInvariantes("venda presa na emissão");
}

} // namespace
