// The connections kept between the REST server's requests.
#include <gtest/gtest.h>

#include "platform/db/DbQuery.h"
#include "pos/rest/uPoolConexoes.h"
#include "tests/support/TempDatabase.h"

namespace {

// One temporary database is shared by every test of the suite.
class PoolConexoes : public ::testing::Test {
protected:
    static void SetUpTestSuite() { db_ = std::make_unique<TempDatabase>(); }
    static void TearDownTestSuite() { db_.reset(); }

    // Runs a query so the loaned connection is really opened and used.
    static void Usa(TDbConnection& c) {
        TDbQuery q(c);
        q.SetSQL("select 1 from rdb$database");
        q.Open();
    }
    inline static std::unique_ptr<TempDatabase> db_;
};

TEST_F(PoolConexoes, GuardaAsUsadasAteOLimiteEReusaAMesma) {
    TPoolConexoes pool(db_->Params(), 2);
    TDbConnection* primeira = nullptr;
    {
        // Destroyed in reverse order (c, b, a), so a comes back third, past the limit of 2, and is
        // closed.
        TPoolConexoes::TEmprestimo a(pool), b(pool), c(pool);
        Usa(a.Conexao());
        Usa(b.Conexao());
        Usa(c.Conexao());
        primeira = &a.Conexao();  // given back last, beyond the limit
    }
    EXPECT_EQ(pool.Guardadas(), 2u);
    TPoolConexoes::TEmprestimo d(pool);
    EXPECT_TRUE(d.Conexao().Connected());
    // The loan d took one of the two kept connections, already open.
    EXPECT_EQ(pool.Guardadas(), 1u);
    EXPECT_NE(&d.Conexao(), primeira) << "a devolvida além do limite foi fechada";
}

TEST_F(PoolConexoes, NaoGuardaADescartadaNemAQueNaoAbriu) {
    TPoolConexoes pool(db_->Params(), 4);
    {
        TPoolConexoes::TEmprestimo naoUsada(pool);
        TPoolConexoes::TEmprestimo falhou(pool);
        Usa(falhou.Conexao());
        // Discarded after use, and naoUsada never opened: neither is kept.
        falhou.Descarta();
        EXPECT_FALSE(naoUsada.Conexao().Connected()) << "emprestar não abre a conexão";
    }
    EXPECT_EQ(pool.Guardadas(), 0u);
}

} // namespace
