#pragma once
// A fixture F (a BancoReal: a point-of-sale one) whose terminal reaches a
// Firebird server of the suite's own through a relay that can fall silent
// (no FIN, no RST: the server keeps the terminal's connection) and take the
// network down with it. The test runs in a copy of its program inside a
// network namespace of its own, so nothing else of the machine loses its
// network; it is skipped, with the reason, where that cannot be (not root,
// no Firebird server installed). F's static GravaCadastros, when it has
// one, writes the suite's records first.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "pos/core/uGuarda.h"
#include "tests/support/CorteAntesDoCommit.h"
#include "tests/support/NamespaceDeRede.h"
#include "tests/support/RepasseTcp.h"
#include "tests/support/ServidorFirebirdRede.h"

template <class F>
class ComLigacaoCalada : public F, public ::testing::WithParamInterface<bool> {
protected:
    using Relogio = std::chrono::steady_clock;
    // The terminal's connection time (TEMPO_CONEXAO, shorter than the
    // default 5 s: the cut is found by the system's own TCP deadlines, which a
    // loaded machine does not delay, and the server it reaches is its own)
    // and what a loaded machine may take past it: a bound, never a wait.
    static constexpr auto TempoConexao = std::chrono::seconds(3);
    static constexpr auto Folga = std::chrono::seconds(20);

    static void SetUpTestSuite() {
        if (!DentroDoNamespace()) return;
        LigaRede(true);
        servidorBanco_ = std::make_unique<ServidorFirebirdRede>("127.0.0.1");
        F::CriaBanco(std::make_unique<TempDatabase>(servidorBanco_->Acesso(), TempDatabase::TContents::Schema));
        if constexpr (requires { F::GravaCadastros(); }) F::GravaCadastros();
        repasse_ = std::make_unique<RepasseTcp>(std::stoi(F::db_->Params().Port));
        F::portaTerminal_ = repasse_->Porta();
        F::tempoConexao_ = static_cast<int>(TempoConexao.count());
    }
    static void TearDownTestSuite() {
        F::portaTerminal_ = 0;
        F::tempoConexao_ = 0;
        if (!repasse_) return;
        repasse_.reset();
        F::TearDownTestSuite();
        servidorBanco_.reset();
    }
    void SetUp() override {
        if (!ServidorFirebirdRede::Disponivel()) GTEST_SKIP() << "servidor Firebird não instalado";
        if (!NamespaceDeRedePossivel()) GTEST_SKIP() << "precisa de root e de um namespace de rede próprio";
        if (!DentroDoNamespace()) {
            const auto* teste = ::testing::UnitTest::GetInstance()->current_test_info();
            NoNamespaceProprio(std::string(teste->test_suite_name()) + "." + teste->name());
            naCopia_ = true;
            return;
        }
        F::SetUp();
    }
    void TearDown() override {
        if (!naCopia_) F::TearDown();
    }

    // Whether the test ran in the copy in its namespace (nothing left to do here).
    bool NaCopia() const { return naCopia_; }
    // Whether the link goes silent just after the commit reached the server
    // (the test's parameter), or just before.
    static bool DepoisDoCommit() { return ComLigacaoCalada::GetParam(); }

    // The link goes silent with the network when the server answers the
    // terminal's commit (once `gravado`, a select of one count, is no longer
    // 0), or, before the commit, when it answers the last thing the unit asks
    // once all its work is done.
    static void CalaNoCommit(const std::string& gravado) {
        if (DepoisDoCommit())
            repasse_->CalaQuando([gravado] { return F::Consulta(gravado, "0") != "0"; }, [] { LigaRede(false); });
        else
            repasse_->CalaQuando(
                DepoisDaUltimaGravacao([](const std::string& sql) { return F::Consulta(sql, "0"); }),
                [] { LigaRede(false); });
    }
    // The same for a unit whose transaction writes to other rows as well
    // (an owner's row held open meanwhile): before the commit, the link goes
    // silent at the first answer that brings the terminal's transactions no
    // more writes to `tabela` once they wrote `minimo` of its rows (counted
    // in the server's monitoring tables, the writes of this transaction
    // only: a unit committed before it counts no more).
    static void CalaNoCommitDe(const std::string& tabela, long long minimo, const std::string& gravado) {
        if (DepoisDoCommit()) return CalaNoCommit(gravado);
        auto anterior = std::make_shared<long long>(0);
        repasse_->CalaQuando(
            [tabela, minimo, anterior] {
                const long long agora = std::stoll(F::Consulta(
                    "select coalesce(sum(r.mon$record_inserts + r.mon$record_updates + r.mon$record_deletes), 0) "
                    "from mon$transactions t join mon$table_stats s on s.mon$stat_id = t.mon$stat_id "
                    "join mon$record_stats r on r.mon$stat_id = s.mon$record_stat_id "
                    "where t.mon$attachment_id <> current_connection and s.mon$table_name = '" + tabela + "'",
                    "0"));
                const bool parou = agora >= minimo && agora == *anterior;
                *anterior = agora;
                return parou;
            },
            [] { LigaRede(false); });
    }
    // How long `acao` took, printed.
    static Relogio::duration Cronometra(const std::function<void()>& acao) {
        const auto inicio = Relogio::now();
        acao();
        const auto r = Relogio::now() - inicio;
        std::cout << "dito em " << std::chrono::duration_cast<std::chrono::milliseconds>(r).count() << " ms\n";
        return r;
    }
    // The network back, an action of another screen acts at once, and
    // nothing is said.
    void VoltaEOutraAcaoAge() {
        LigaRede(true);
        this->dialogos_->ClearShown();
        bool agiu = false;
        const auto volta = Relogio::now();
        ExecutaComGuarda([&agiu] { agiu = true; });
        EXPECT_TRUE(agiu);
        EXPECT_TRUE(this->dialogos_->Shown().empty()) << this->dialogos_->ShownTexts();
        EXPECT_LT(Relogio::now() - volta, Folga);
    }

    // Another terminal's write, waiting at most 1 s for a row held.
    static bool OutroGrava(const std::string& sql) { return F::db_->TryExecute(sql); }

    inline static std::unique_ptr<ServidorFirebirdRede> servidorBanco_;
    inline static std::unique_ptr<RepasseTcp> repasse_;

private:
    bool naCopia_ = false;
};
