// The NFC-e issue whose link to the database server goes silent (no FIN, no
// RST: the server keeps the terminal's connection and its transaction) just
// before and just after each commit of the issue around the send: the one
// that keeps the document's key before it goes to the authority, and the
// authorisation's. The test runs in a network namespace of its own, the
// terminal reaching its own server through a relay that falls silent and
// takes the network down with it. The cashier is told within seconds which
// NFC-e of which order; every other action acts once the network is back;
// issuing the order again settles the first attempt and ends with one
// authorised NFC-e, the authority asked to authorise it once; another
// terminal's write to its rows goes through.
#include <string>
#include <vector>

#include "platform/ui/InputLock.h"
#include "pos/nfce/uEmissaoNFCe.h"
#include "tests/pos/nfce/NFCeAutoridadeFixture.h"
#include "tests/support/pos/ComLigacaoCalada.h"

namespace {

// The number the issue draws (the settings row's last is 41) and its series.
const char* const Qual = "A NFC-e nº 42 (série 2) do pedido 1357";

class NFCeCalada : public ComLigacaoCalada<NFCeAutoridadeFixture> {
protected:
    void SetUp() override {
        ComLigacaoCalada::SetUp();
        if (NaCopia() || IsSkipped()) return;
        Grava("delete from nfce_impressao");
        GravaPedido1357();
    }

    // The cashier issues the order's NFC-e (from the close-out, under the
    // handler guard): whether it was issued.
    bool Emite() {
        bool emitida = false;
        ExecutaComGuarda([&] { emitida = EmitirNFCe(Pedido1357, "", "", Currency(), {}); });
        return emitida;
    }

    // The issue with the link silent at the commit that writes to `tabela`
    // last (`minimo` of its rows) and stores what `gravado` counts; then
    // the network back, another action, the issue again and another
    // terminal's writes.
    void CalaEEmiteDeNovo(const std::string& tabela, long long minimo, const std::string& gravado) {
        dialogos_->ClearShown();
        CalaNoCommitDe(tabela, minimo, gravado);
        bool emitida = true;
        const auto dito = Cronometra([&] { emitida = Emite(); });
        ASSERT_TRUE(repasse_->Cortou());
        EXPECT_LT(dito, 2 * TempoConexao + Folga);
        EXPECT_FALSE(emitida);
        EXPECT_TRUE(dialogos_->Showed(Qual)) << dialogos_->ShownTexts();
        EXPECT_FALSE(InputLock::IsLocked());

        VoltaEOutraAcaoAge();

        dialogos_->ClearShown();
        EXPECT_TRUE(Emite()) << dialogos_->ShownTexts();
        EXPECT_EQ(Linhas("select status, numero, serie, pedido from nfce"),
                  std::vector<std::string>{"A|42|2|1357"});
        const std::string chave = Consulta("select chave from nfce");
        EXPECT_EQ(autoridade_->ChavesAutorizadas(), std::vector<std::string>{chave});
        EXPECT_EQ(autoridade_->Pedidos(TAutoridadeFiscalTeste::Autorizacao).size(), 1u)
            << "authorised once, never sent twice";
        EXPECT_EQ(Consulta("select count(*) from nfce_impressao"), "1");
        ConfereAutorizacoes();
        EXPECT_FALSE(dialogos_->Showed("Conexão com o banco de dados perdida")) << dialogos_->ShownTexts();

        EXPECT_TRUE(OutroGrava("update nfce set mensagem = 'conferida' where pedido = 1357"));
        EXPECT_TRUE(OutroGrava("update pedido set pessoas = 3 where codigo = 1357"));
    }
};

// The key and signed document kept before the send: two writes to the row.
TEST_P(NFCeCalada, AtTheKeysCommitToldThenIssuedOnce) {
    if (NaCopia()) return;
    CalaEEmiteDeNovo("NFCE", 2, "select count(*) from nfce where chave <> ''");
}

// The authorisation stored with its receipt queued.
TEST_P(NFCeCalada, AtTheAuthorisationsCommitToldThenStoredOnce) {
    if (NaCopia()) return;
    CalaEEmiteDeNovo("NFCE_IMPRESSAO", 1, "select count(*) from nfce where status = 'A'");
    if (DepoisDoCommit()) {
        EXPECT_TRUE(dialogos_->Showed(std::string(Qual) + " já estava autorizada")) << dialogos_->ShownTexts();
    }
}

// Silent just before the commit reached the server, and just after.
INSTANTIATE_TEST_SUITE_P(Emissao, NFCeCalada, ::testing::Values(false, true));

} // namespace
