#pragma once
// Fixtures of the point-of-sale tests: a program folder of its own with the
// dialogs recorded, and a real database made from the schema.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/support/TempDatabase.h"

// A program folder of its own and the dialogs recorded.
class PastaPrograma : public ::testing::Test {
protected:
    void SetUp() override {
        std::string modelo = (std::filesystem::temp_directory_path() / "pdv-dm-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(modelo.data()));
        pasta_ = modelo + "/";
        auto d = std::make_unique<ScriptedDialogs>();
        dialogos_ = d.get();
        anteriores_ = SetDialogs(std::move(d));
    }
    void TearDown() override {
        SetDialogs(std::move(anteriores_));
        std::filesystem::remove_all(pasta_);
    }
    std::string Rota() const { return pasta_ + "rota.ini"; }
    void EscreveRota(const std::string& texto) const { std::ofstream(Rota()) << texto; }
    std::string LeRota() const {
        std::stringstream s;
        s << std::ifstream(Rota()).rdbuf();
        return s.str();
    }

    std::string pasta_;
    ScriptedDialogs* dialogos_ = nullptr;
    std::unique_ptr<IDialogs> anteriores_;
};

// A real database made from the schema, opened directly by the terminal (or
// through the Firebird server, for a database made on one).
class BancoReal : public PastaPrograma {
protected:
    static void SetUpTestSuite() {
        CriaBanco(std::make_unique<TempDatabase>(TempDatabase::TMode::Embedded, TempDatabase::TContents::Schema));
    }
    // The settings row and the cashier printer in `banco`, a database made
    // with the schema (TempDatabase::TContents::Schema).
    static void CriaBanco(std::unique_ptr<TempDatabase> banco) {
        db_ = std::move(banco);
        auto c = db_->Connect();
        TDbTransaction t(*c);
        TDbQuery q(*c, &t);
        q.SetSQL("insert into configuracao (codigo, mei, senhacouvert, pedisenhacouvert) values (1, 'S', 'h', 'S')");
        q.ExecSQL();
        q.SetSQL("insert into impressoras (codigo, nome, caixa) values (1, 'CAIXA', 'S')");
        q.ExecSQL();
        t.Commit();
    }
    // The database made on the Firebird server of 127.0.0.1 instead, where one
    // listens: whether it was (the tests skip themselves when not).
    static bool CriaBancoNoServidor() {
        if (!TempDatabase::ServerListening()) return false;
        CriaBanco(std::make_unique<TempDatabase>(TempDatabase::TMode::Server, TempDatabase::TContents::Schema));
        return true;
    }
    static void TearDownTestSuite() { db_.reset(); }
    // The terminal opens the database directly, or through the server it is on.
    void SetUp() override {
        PastaPrograma::SetUp();
        const TDbConnectionParams p = db_->Params();
        if (p.Server.empty())
            EscreveRota("[CONEXAO]\r\nSERVIDOR=\"  \"\r\nBANCO=" + db_->Path() + "\r\n");
        else
            EscreveRota("[CONEXAO]\r\nSERVIDOR=" + p.Server + "\r\nPORTA=" +
                        (portaTerminal_ ? std::to_string(portaTerminal_) : p.Port) + "\r\nBANCO=" + p.Database +
                        "\r\nSENHA=" + p.Password + "\r\n" +
                        (tempoConexao_ ? "TEMPO_CONEXAO=" + std::to_string(tempoConexao_) + "\r\n" : ""));
    }
    // Rows of acabamento as another connection sees them.
    static int Acabamentos() { return std::stoi(db_->Value("select count(*) from acabamento")); }
    // Runs a statement on a connection of its own and commits it.
    static void Grava(const std::string& sql) { db_->ExecuteAll({sql}); }
    // Runs the statements on a connection of their own and commits them together.
    static void GravaTodos(const std::vector<std::string>& comandos) { db_->ExecuteAll(comandos); }
    // Every row of a select, its columns joined by "|", as another connection
    // sees them (what is committed).
    static std::vector<std::string> Linhas(const std::string& sql) { return db_->Rows(sql); }
    // The first column of a select as another connection sees it (what is
    // committed); `vazio` when there is no row.
    static std::string Consulta(const std::string& sql, const std::string& vazio = "") { return db_->Value(sql, vazio); }
    inline static std::unique_ptr<TempDatabase> db_;
    // The port on the server's address that the terminal reaches the server
    // through, when a test puts a relay in front of it; 0: the server's own.
    inline static int portaTerminal_ = 0;
    // The terminal's TEMPO_CONEXAO in rota.ini, on a server; 0: the program's default.
    inline static int tempoConexao_ = 0;
};
