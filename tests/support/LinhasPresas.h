#pragma once
// Another terminal holding rows: it changed them (the statement given) on a
// connection of its own and has not committed; its work is rolled back when
// the object goes. Meanwhile a write of those rows elsewhere finds them
// locked.
#include <memory>
#include <string>

#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "tests/support/TempDatabase.h"

class LinhasPresas {
public:
    LinhasPresas(const TempDatabase& banco, const std::string& sql)
        : conexao_(banco.Connect()), transacao_(std::make_unique<TDbTransaction>(*conexao_)) {
        TDbQuery q(*conexao_, transacao_.get());
        q.SetSQL(sql);
        q.ExecSQL();
    }

private:
    std::unique_ptr<TDbConnection> conexao_;
    std::unique_ptr<TDbTransaction> transacao_;  // first to go: rolled back
};
