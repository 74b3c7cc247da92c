#pragma once
// A fresh Firebird database in a temporary folder for a test, removed with
// the fixture. Embedded: opened by path in this process. Server: reached
// through the test server on 127.0.0.1 (the one scripts/servidor-teste
// starts for `make test`, named by PDV_FB_TESTE; run by hand without it, the
// server of this installation on port 3050), in a folder the server's user
// may write.
//
// A database with the schema is a copy of the one the build makes from
// resources/schema.sql (tests/schema.fdb beside the test programs): a
// closed database is a plain file, so each test starts from a real database
// in milliseconds instead of running the script again. Forced writes are off
// in it: a test's database is thrown away with the test, and a program that
// is killed loses nothing the system had been handed. Its page cache is 512
// pages, enough for a test's database, set up at each first attach in far
// less time than the default 2048.
//
// Value, Rows, ExecuteAll, TryExecute and RunScriptFile run on one
// connection the object keeps, made at the first of them: each call is a
// transaction of its own, committed, so it sees what others committed. A
// kept connection found broken (its server stopped or restarted) is dropped
// and the call made once more on a new one, unless it broke at the commit.
// Release closes it, for whatever needs the database free (a copy of its
// file, another program opening it, gfix); the destructor does too.
#include "platform/db/DbConnection.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A Firebird server reached over the network.
struct TServidorBanco {
    std::string Host = "127.0.0.1";
    std::string Porta = "3050";
    std::string Senha;  // SYSDBA
};

class TempDatabase {
public:
    enum class TMode { Embedded, Server };
    // Created empty, or a copy of the database made from the schema.
    enum class TContents { Empty, Schema };

    explicit TempDatabase(TMode mode = TMode::Embedded, TContents contents = TContents::Empty);
    // On the given server.
    explicit TempDatabase(TServidorBanco servidor, TContents contents = TContents::Empty);
    ~TempDatabase();
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    const std::string& Path() const { return path_; }
    const std::string& Folder() const { return folder_; }
    // Parameters that reach the database (UTF8 connection).
    TDbConnectionParams Params() const;
    std::unique_ptr<TDbConnection> Connect() const;
    // Runs the statements on a connection of their own and commits them together.
    void ExecuteAll(const std::vector<std::string>& statements) const;
    // Another terminal's write: the statement on a connection of its own,
    // committed, waiting at most `lockTimeout` s for a row another holds.
    // Whether the database took it.
    bool TryExecute(const std::string& sql, int lockTimeout = 1) const;
    // Every row of a select, its columns joined by "|", as another connection
    // sees them (what is committed).
    std::vector<std::string> Rows(const std::string& sql) const;
    // The first column of the first row as another connection sees it;
    // `none` when there is no row.
    std::string Value(const std::string& sql, const std::string& none = "") const;
    // Runs a script file statement by statement and commits.
    void RunScriptFile(const std::string& file) const;
    // Waits until a statement whose text starts with `start` (in any case)
    // runs on another connection (one waiting on a lock is running), asking
    // every few milliseconds; gives up when `done` holds first or after half
    // a minute. True when the statement was seen running.
    bool WaitForStatement(const std::string& start, const std::function<bool()>& done) const;
    // Closes the kept connection; the next call makes another.
    void Release() const;

    // Whether the test server listens.
    static bool ServerListening();
    // The test server: its address, port and SYSDBA password.
    static TServidorBanco Server();
    // Its port: PORTA of the file PDV_FB_TESTE names, or 3050.
    static std::string ServerPort();
    // Its SYSDBA password: SENHA of that file; without it PDV_FB_PASSWORD, or
    // the one scripts/start-firebird keeps for this installation, or, for a
    // server it never set up, the program's default (as server_password of
    // scripts/rota-ini.sh reads it).
    static std::string ServerPassword();

private:
    void CopySchema() const;
    // Runs `work` in a transaction of its own on the kept connection
    // (waiting at most `lockTimeout` s for a row another holds) and commits.
    std::unique_ptr<TDbConnection> ConnectKept() const;
    void OnKept(const std::function<void(TDbTransaction&)>& work, int lockTimeout = 10) const;

    TMode mode_;
    TServidorBanco servidor_;
    std::string folder_;
    std::string path_;
    // The calls may come from another thread (a relay's condition, say).
    mutable std::mutex keptMutex_;
    mutable std::unique_ptr<TDbConnection> kept_;
};
