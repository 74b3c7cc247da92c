// An NFC-e's print request ("Imprimir" of the NFC-e management) whose
// commit lost its answer on the way back (the terminal reaches the database
// server through a relay that cuts the connection once the server has done
// the work): queued once whatever became of the write, the user told, and
// the next click asks first when it was left in doubt.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "backoffice/nfce/uPesqNFCe.h"
#include "tests/backoffice/nfce/GestaoNFCeFixture.h"
#include "tests/support/RelogioDoTerminal.h"
#include "tests/support/pos/ComRepasse.h"

namespace {

class ImpressaoPerdida : public ComRepasse<GestaoNFCeFixture> {
protected:
    void SetUp() override {
        ComRepasse::SetUp();
        if (IsSkipped()) return;
        GravaTodos({"delete from nfce",
                    NoRelogioDoTerminal("insert into nfce (codigo, numero, serie, data, hora, status, xml) values "
                                        "(1, 41, 2, current_date, current_time, 'A', '/pasta/41.xml')")});
        tela_ = std::make_unique<TfPesqNFCe>(*dm_, nullptr);
        tela_->FormShow();
        ASSERT_TRUE(dm_->qconsNFCe.Locate("CODIGO", TDbValue(1)));
    }
    void TearDown() override {
        tela_.reset();
        ComRepasse::TearDown();
    }
    // The click, with the cut armed by `arma`.
    void CortaNa(const std::function<void()>& arma) {
        dialogos_->ClearShown();
        arma();
        tela_->btnPrintClick();
        ASSERT_TRUE(repasse_->Cortou());
    }
    bool Contou(const std::string& texto) const {
        for (const DialogRecord& r : dialogos_->Shown())
            if (r.text.find(texto) != std::string::npos) return true;
        return false;
    }
    // The print requests queued.
    static constexpr const char* Pedidos = "select count(*) from nfce_impressao";
    static std::string NaFila() { return Consulta(Pedidos); }
    const std::string gravado_ =
        "O pedido de impressão da NFCe 000000041-002 foi gravado (a conexão caiu depois da gravação).";
    std::unique_ptr<TfPesqNFCe> tela_;
};

TEST_F(ImpressaoPerdida, StoredWithTheAnswerLostIsQueuedOnce) {
    CortaNa([] { CortaQuandoGravado(Pedidos); });
    EXPECT_EQ(NaFila(), "1");
    EXPECT_TRUE(Contou(gravado_)) << ::testing::PrintToString(Mostrados());
}

TEST_F(ImpressaoPerdida, InDoubtTheNextClickAsksAndQueuesNothingTwice) {
    CortaNa([] { CortaQuandoGravadoEmDuvida(Pedidos); });
    EXPECT_TRUE(Contou("Não se sabe ainda se a gravação chegou ao servidor"))
        << ::testing::PrintToString(Mostrados());
    EXPECT_EQ(NaFila(), "1");
    dialogos_->ClearShown();
    tela_->btnPrintClick();
    EXPECT_EQ(NaFila(), "1");
    EXPECT_TRUE(Contou(gravado_)) << ::testing::PrintToString(Mostrados());
    // Settled: the next click is a new request.
    tela_->btnPrintClick();
    EXPECT_EQ(NaFila(), "2");
}

TEST_F(ImpressaoPerdida, CutBeforeTheCommitQueuesNothingAndTheNextClickQueuesIt) {
    CortaNa([] { CortaNaIdentidade(); });
    EXPECT_EQ(NaFila(), "0");
    EXPECT_TRUE(Contou("Nada foi gravado. Clique em \"Imprimir\" de novo.")) << ::testing::PrintToString(Mostrados());
    dialogos_->ClearShown();
    tela_->btnPrintClick();
    EXPECT_EQ(NaFila(), "1");
    EXPECT_TRUE(Contou("NFCe colocada na fila de impressão")) << ::testing::PrintToString(Mostrados());
}

} // namespace
