// A disablement the tax authority accepted whose local write (the numbers
// taken off the list of those never authorised) lost the answer to its
// commit on the way back (the terminal reaches the database server through
// a relay that cuts the connection once the server has done the work): the
// protocol is shown all the same, the numbers leave the list once, and the
// authority is never asked twice.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backoffice/config/uFuncoesFiscais.h"
#include "backoffice/nfce/uNumerosNaoAutorizados.h"
#include "tests/pos/nfce/NFCeAutoridadeFixture.h"
#include "tests/support/pos/ComRepasse.h"

namespace {

class InutilizacaoPerdida : public ComRepasse<NFCeAutoridadeFixture> {
protected:
    void SetUp() override {
        ComRepasse::SetUp();
        if (IsSkipped()) return;
        GravaTodos({"delete from nfce_nao_autorizadas",
                    "insert into nfce_nao_autorizadas (modelo, serie, numero, ambiente) values (65, 2, 10, 2)",
                    "insert into nfce_nao_autorizadas (modelo, serie, numero, ambiente) values (65, 2, 11, 2)",
                    "insert into nfce_nao_autorizadas (modelo, serie, numero, ambiente) values (65, 2, 12, 2)"});
        baixa_ = std::make_unique<TBaixaInutilizados>(*DM);
    }
    void TearDown() override {
        baixa_.reset();
        ComRepasse::TearDown();
    }
    // "Inutilizar Numeração" for 10 to 12 of series 2, as the settings form
    // does it (its keeper of the accepted numbers kept between clicks).
    TResposta Inutiliza() {
        for (const char* t : {"26", "65", "2", "10", "12", "Numeracao pulada por falha no sistema"})
            dialogos_->QueueInput(t);
        return funcoesfiscais::Inutilizar(*DM, *baixa_);
    }
    // The first click, with the cut armed by `arma`: the protocol the
    // authority gave, as the answer shows it.
    std::string CortaNa(const std::function<void()>& arma) {
        arma();
        const TResposta r = Inutiliza();
        EXPECT_TRUE(repasse_->Cortou());
        EXPECT_TRUE(r) << Dialogos();
        if (!r) return {};
        const std::string protocolo = r->back().substr(std::string("Protocolo: ").size());
        EXPECT_FALSE(protocolo.empty()) << r->back();
        return protocolo;
    }
    bool Contou(const std::string& texto) const { return dialogos_->Showed(texto); }
    std::string Dialogos() const { return dialogos_->ShownTexts(); }
    static std::string Listados() { return Consulta("select count(*) from nfce_nao_autorizadas"); }
    size_t Pedidos() const { return autoridade_->Pedidos(TAutoridadeFiscalTeste::Inutilizacao).size(); }

    // Counts a row once the numbers left the list.
    static constexpr const char* Baixados =
        "select count(*) from rdb$database where not exists (select 1 from nfce_nao_autorizadas)";
    std::unique_ptr<TBaixaInutilizados> baixa_;
};

// Stored, the answer lost, the server answering the layer's question at
// once: the numbers are off the list, the protocol shown and told.
TEST_F(InutilizacaoPerdida, StoredWithTheAnswerLostIsToldWithItsProtocol) {
    const std::string protocolo = CortaNa([] { CortaQuandoGravado(Baixados); });
    EXPECT_EQ(Listados(), "0");
    EXPECT_TRUE(Contou("A inutilização dos números 10 a 12 (protocolo " + protocolo +
                       ") foi gravada (a conexão caiu depois da gravação)."))
        << Dialogos();
    EXPECT_EQ(Pedidos(), 1u);
}

// In doubt: the next click asks the database server first, tells it was
// stored, and neither asks for a range nor sends anything to the authority.
TEST_F(InutilizacaoPerdida, InDoubtTheNextClickAsksAndSendsNothing) {
    const std::string protocolo = CortaNa([] { CortaQuandoGravadoEmDuvida(Baixados); });
    EXPECT_TRUE(Contou("Não se sabe ainda se a gravação chegou ao servidor")) << Dialogos();
    EXPECT_EQ(Listados(), "0");

    dialogos_->ClearShown();
    EXPECT_FALSE(Inutiliza());
    EXPECT_TRUE(Contou("A inutilização dos números 10 a 12 (protocolo " + protocolo +
                       ") foi gravada (a conexão caiu depois da gravação)."))
        << Dialogos();
    EXPECT_EQ(Listados(), "0");
    EXPECT_EQ(Pedidos(), 1u);
}

// Cut before the commit: the numbers stay listed, the user is told the
// authority accepted them (with the protocol) and that the next click writes
// them; it does, without a second request to the authority.
TEST_F(InutilizacaoPerdida, CutBeforeTheCommitIsWrittenByTheNextClickWithoutAskingAgain) {
    const std::string protocolo = CortaNa([] { CortaNaIdentidade(); });
    EXPECT_EQ(Listados(), "3");
    EXPECT_TRUE(Contou("Nada foi gravado. A SEFAZ já a aceitou: ela será gravada ao usar \"Inutilizar Numeração\" "
                       "de novo, sem novo pedido à SEFAZ."))
        << Dialogos();

    dialogos_->ClearShown();
    EXPECT_FALSE(Inutiliza());
    EXPECT_TRUE(Contou("A inutilização dos números 10 a 12 (protocolo " + protocolo +
                       ") foi gravada: eles não constam mais como não autorizados. Nada foi enviado à SEFAZ."))
        << Dialogos();
    EXPECT_EQ(Listados(), "0");
    EXPECT_EQ(Pedidos(), 1u);
    // Done: the next click is a new disablement.
    dialogos_->ClearShown();
    EXPECT_TRUE(Inutiliza());
    EXPECT_EQ(Pedidos(), 2u);
}

} // namespace
