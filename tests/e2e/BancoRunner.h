#pragma once
// The real-display runners' database: a copy of the schema's, seeded, with
// a rota.ini in its folder that points the terminal there (the folder the
// runner opens its data module on).
#include <fstream>
#include <functional>
#include <string>

#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "tests/support/TempDatabase.h"

// Runs one statement in a transaction of its own.
inline void Executa(TDbConnection& c, const std::string& sql) {
    TDbTransaction t(c);
    TDbQuery q(c, &t);
    q.SetSQL(sql);
    q.ExecSQL();
    t.Commit();
}

// The rows `semeia` writes in `banco` (a database made with the schema),
// then the folder's rota.ini with `depoisDaConexao` after its connection
// section.
inline void PreparaBanco(TempDatabase& banco, const std::function<void(TDbConnection&)>& semeia,
                         const std::string& depoisDaConexao = "") {
    {
        auto c = banco.Connect();
        semeia(*c);
    }
    std::ofstream(banco.Folder() + "/rota.ini")
        << "[CONEXAO]\r\nSERVIDOR=\"  \"\r\nBANCO=" << banco.Path() << "\r\n" << depoisDaConexao;
}
