#pragma once
// A fixture F (a BancoReal: a point-of-sale or back-office one) on a
// database of the Firebird server on 127.0.0.1, its terminal reaching the
// server through a relay the test may arm to cut a connection once the
// server has done the work asked of it; F's static GravaCadastros, when it
// has one, writes the suite's records first. Skipped where no server listens.
#include <memory>
#include <string>

#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "pos/core/udm.h"
#include "pos/core/uGuarda.h"
#include "tests/support/RepasseTcp.h"
#include "tests/support/CorteAntesDoCommit.h"

template <class F>
class ComRepasse : public F {
protected:
    static void SetUpTestSuite() {
        if (!F::CriaBancoNoServidor()) return;
        if constexpr (requires { F::GravaCadastros(); }) F::GravaCadastros();
        vigia_ = F::db_->Connect();
        repasse_ = std::make_unique<RepasseTcp>(std::stoi(F::db_->Params().Port));
        F::portaTerminal_ = repasse_->Porta();
    }
    static void TearDownTestSuite() {
        F::portaTerminal_ = 0;
        repasse_.reset();
        vigia_.reset();
        F::TearDownTestSuite();
    }
    void SetUp() override {
        if (!repasse_) GTEST_SKIP() << "nenhum servidor Firebird em 127.0.0.1:3050";
        repasse_->CortaQuando({});
        repasse_->RecusaNovas(false);
        repasse_->RecusaProximas(0);
        F::SetUp();
    }
    void TearDown() override {
        if (repasse_) F::TearDown();
    }

    // The first column of `sql` as the server holds it now (what is
    // committed, the monitoring tables as they are), `vazio` when there is no
    // row: asked for a condition of the relay, which asks before every answer
    // the server sends, on a connection the suite keeps to the server (not
    // through the relay), in a transaction of its own each time.
    static std::string Agora(const std::string& sql, const std::string& vazio = "0") {
        TDbTransaction t(*vigia_);
        TDbQuery q(*vigia_, &t);
        q.SetSQL(sql);
        q.Open();
        return q.IsEmpty() ? vazio : q.Fields(0).AsString();
    }

    // The next answer the server sends while `sql` counts rows is dropped
    // with the terminal's connection.
    static void CortaQuandoGravado(const std::string& sql) {
        repasse_->CortaQuando([sql] { return Agora(sql) != "0"; });
    }

    // The same, and the server then stays out of reach for the terminal's
    // next connection: the database layer's question after the lost commit
    // finds no server, and the unit stays in doubt until the next action.
    static void CortaQuandoGravadoEmDuvida(const std::string& sql) {
        repasse_->CortaQuando([sql] {
            if (Agora(sql) == "0") return false;
            repasse_->RecusaProximas(1);
            return true;
        });
    }

    // The answer to the terminal's second write in a transaction (seen in
    // the server's monitoring tables) is dropped with its connection: a break
    // after work was done and before its commit. (A break at the first write
    // loses no work: the database layer runs it again on a new connection.)
    static void CortaAntesDoCommit() {
        CortaQuandoGravado("select count(*) from mon$transactions t join mon$record_stats r on r.mon$stat_id = "
                           "t.mon$stat_id where t.mon$attachment_id <> current_connection and "
                           "r.mon$record_inserts > 1");
    }

    // The answer to the unit's identity (its transaction's number), the
    // last thing a unit of work asks before its commit, is dropped with its
    // connection: a break after all the unit's work (the layer does not run
    // it again) and before its commit.
    static void CortaNaIdentidade() {
        repasse_->CortaQuando(DepoisDaUltimaGravacao([](const std::string& sql) { return Agora(sql); }));
    }

    // The program started again once the server answers, its data module
    // made anew: its first action only tells `texto`, once; the next acts.
    void ReiniciaEContaUmaVez(const std::string& texto) {
        repasse_->RecusaNovas(false);
        this->dm_ = std::make_unique<TDM>(this->pasta_);
        ASSERT_FALSE(this->dm_->ConexaoFalhou());
        this->dialogos_->ClearShown();
        bool agiu = false;
        ExecutaComGuarda([&] { agiu = true; });
        EXPECT_FALSE(agiu) << "the first action only tells";
        ASSERT_EQ(this->dialogos_->Shown().size(), 1u) << this->dialogos_->ShownTexts();
        EXPECT_EQ(this->dialogos_->Shown()[0].text, texto);
        ExecutaComGuarda([&] { agiu = true; });
        EXPECT_TRUE(agiu);
        EXPECT_EQ(this->dialogos_->Shown().size(), 1u) << "told once";
    }

    inline static std::unique_ptr<RepasseTcp> repasse_;
    inline static std::unique_ptr<TDbConnection> vigia_;  // Agora's connection
};
