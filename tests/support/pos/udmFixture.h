#pragma once
// A TDM connected to a fresh database of its own test suite, with helpers
// that write rows on the module's transaction and read what another
// connection sees (what is committed).
#include <memory>
#include <string>

#include "platform/db/DbQuery.h"
#include "pos/core/udm.h"
#include "tests/support/pos/PosFixtures.h"

// Logs the user of `codigo` in on the module as the login dialog does (the
// user's row copied into tabLogin); gives the user's login.
inline std::string Loga(TDM& dm, int codigo) {
    TDbQuery q(dm.Banco);
    q.SetSQL("select * from usuarios where codigo = " + std::to_string(codigo));
    q.Open();
    dm.tabLogin.CopyDataSet(q);
    return q.FieldByName("LOGIN").AsString();
}

class ModuloDados : public BancoReal {
protected:
    void SetUp() override {
        BancoReal::SetUp();
        dm_ = std::make_unique<TDM>(pasta_);
        ASSERT_FALSE(dm_->ConexaoFalhou());
    }
    void TearDown() override {
        dm_->transacao.RollbackRetaining();
        dm_.reset();
        BancoReal::TearDown();
    }
    // Runs a statement on the module's transaction (not committed).
    void Executa(const std::string& sql) {
        TDbQuery q(dm_->Banco, &dm_->transacao);
        q.SetSQL(sql);
        q.ExecSQL();
    }
    // The first column of a select as another connection sees it.
    static std::string Committed(const std::string& sql) { return Consulta(sql, "<nada>"); }

    std::unique_ptr<TDM> dm_;
};
