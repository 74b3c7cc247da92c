/*
 * Creates a Firebird database for each test in its own mkdtemp folder and runs helper statements
 * on one connection the object keeps. Both constructors lead into the one that takes a
 * TServidorBanco, whose empty Host means embedded mode; Params builds the parameters that Connect
 * and ConnectKept use. Every query helper goes through OnKept, which holds keptMutex_, makes kept_
 * on first use and runs each call in a transaction of its own. The static Server functions read
 * the test server's port and password from the file PDV_FB_TESTE names, falling back to other
 * sources.
 */
#include "tests/support/TempDatabase.h"

#include "platform/Exception.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbScript.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"
#include "tests/support/PortasLocais.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// A key of the file scripts/servidor-teste names in PDV_FB_TESTE (PORTA,
// SENHA); empty without it.
std::string ValorDoServidorDeTeste(const std::string& chave) {
    // An unset or empty variable gives "", so callers use their defaults. A file that cannot be
    // opened also gives "", since the first getline fails.
    const char* arquivo = std::getenv("PDV_FB_TESTE");
    if (!arquivo || !*arquivo) return "";
    std::ifstream in(arquivo);
    for (std::string linha; std::getline(in, linha);)
        if (linha.rfind(chave + "=", 0) == 0) return linha.substr(chave.size() + 1);
    return "";
}

// Seconds the kept connection to a server may go unanswered before it is
// given up: one whose server or network went away is never waited on longer.
constexpr int KeptConnectionDeadline = 10;

}  // namespace

TempDatabase::TempDatabase(TMode mode, TContents contents)
    : TempDatabase(mode == TMode::Server ? Server() : TServidorBanco{"", "", ""}, contents) {}

TempDatabase::TempDatabase(TServidorBanco servidor, TContents contents)
    : mode_(servidor.Host.empty() ? TMode::Embedded : TMode::Server), servidor_(std::move(servidor)) {
    std::string pattern = (std::filesystem::temp_directory_path() / "pdv-db-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw Exception("mkdtemp falhou: " + pattern);
    folder_ = pattern;
    path_ = folder_ + "/test.fdb";
    // The server runs as its own user: it must be able to create the file here.
    if (mode_ == TMode::Server) chmod(folder_.c_str(), 0777);
    // With the schema, only the file is copied now. Empty contents: Connect creates the database,
    // since no file exists yet, and the returned connection is dropped at once.
    if (contents == TContents::Schema)
        CopySchema();
    else
        Connect();
}

void TempDatabase::CopySchema() const {
    const std::filesystem::path modelo = PDV_BANCO_MODELO;
    if (!std::filesystem::exists(modelo))
        throw Exception("Banco modelo não encontrado: " + modelo.string() + " (feito pelo build a partir do esquema)");
    // copy_file fails if path_ already exists; the fresh folder has none.
    std::filesystem::copy_file(modelo, path_);
    // A server runs as its own user: it must be able to write the copy.
    if (mode_ == TMode::Server) chmod(path_.c_str(), 0666);
}

TempDatabase::~TempDatabase() {
    // The kept connection is closed before the folder is removed, so it no longer holds the
    // database file.
    Release();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

TDbConnectionParams TempDatabase::Params() const {
    TDbConnectionParams p;
    p.Database = path_;
    p.UserName = "SYSDBA";
    // Embedded mode leaves Server, Port and Password at their defaults, so the path is opened in
    // this process.
    if (mode_ == TMode::Server) {
        p.Server = servidor_.Host;
        p.Port = servidor_.Porta;
        p.Password = servidor_.Senha;
    }
    return p;
}

std::unique_ptr<TDbConnection> TempDatabase::Connect() const {
    auto connection = std::make_unique<TDbConnection>();
    connection->Params = Params();
    // The first call on an empty test creates the database; later calls attach to the file.
    if (std::filesystem::exists(path_))
        connection->Connect();
    else
        connection->CreateDatabase();
    return connection;
}

void TempDatabase::Release() const {
    std::lock_guard lock(keptMutex_);
    kept_.reset();  // a connection that broke is only let go of
}

std::unique_ptr<TDbConnection> TempDatabase::ConnectKept() const {
    auto connection = std::make_unique<TDbConnection>();
    connection->Params = Params();
    // Only server mode gets the deadline; embedded attaches use the default timeout.
    if (mode_ == TMode::Server) connection->Params.ConnectTimeout = KeptConnectionDeadline;
    // This only attaches and never creates, so the file must already exist. The constructor makes
    // sure it does.
    connection->Connect();
    return connection;
}

void TempDatabase::OnKept(const std::function<void(TDbTransaction&)>& work, int lockTimeout) const {
    std::lock_guard lock(keptMutex_);
    // The kept connection is made lazily, under the lock, at the first call.
    if (!kept_) kept_ = ConnectKept();
    auto transaction = std::make_unique<TDbTransaction>(*kept_);
    transaction->LockTimeout = lockTimeout;
    try {
        transaction->StartTransaction();
    } catch (const EDbConnectionLost&) {
        // Broken while idle (its server stopped, say), before any work: a
        // new connection does the call.
        transaction.reset();
        // Only a loss found at the start of the transaction is retried, and only once. A failure
        // of ConnectKept itself propagates to the caller.
        kept_ = ConnectKept();
        transaction = std::make_unique<TDbTransaction>(*kept_);
        transaction->LockTimeout = lockTimeout;
    }
    try {
        work(*transaction);
        transaction->Commit();
    } catch (const EDbConnectionLost&) {
        // A loss during work or commit is not retried, because work may already have partly run.
        // Both objects are dropped, the transaction first because it refers to the connection, so
        // the next call reconnects.
        transaction.reset();
        kept_.reset();
        throw;
    }
}

void TempDatabase::ExecuteAll(const std::vector<std::string>& statements) const {
    OnKept([&](TDbTransaction& transaction) {
        // One query runs every statement inside the same transaction, so they commit together. An
        // exception from any statement leaves OnKept before Commit.
        TDbQuery q(transaction.Connection(), &transaction);
        for (const auto& sql : statements) {
            q.SetSQL(sql);
            q.ExecSQL();
        }
    });
}

bool TempDatabase::TryExecute(const std::string& sql, int lockTimeout) const {
    bool stored = true;
    OnKept(
        [&](TDbTransaction& transaction) {
            TDbQuery q(transaction.Connection(), &transaction);
            q.SetSQL(sql);
            try {
                q.ExecSQL();
            } catch (const EDbConnectionLost&) {
                throw;
            } catch (const EDatabaseError&) {
                // Any other database error, such as a lock wait that ran out, counts as refused,
                // and the statement's work is rolled back.
                stored = false;
                transaction.Rollback();
            }
        },
        lockTimeout);
    return stored;
}

std::vector<std::string> TempDatabase::Rows(const std::string& sql) const {
    std::vector<std::string> rows;
    OnKept([&](TDbTransaction& transaction) {
        TDbQuery q(transaction.Connection(), &transaction);
        q.SetSQL(sql);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            std::string row;
            // Columns are joined with "|" and no separator before the first, so a row (1, 'a')
            // gives "1|a".
            for (size_t i = 0; i < q.FieldCount(); ++i) row += (i ? "|" : "") + q.Fields(i).AsString();
            rows.push_back(row);
        }
    });
    return rows;
}

std::string TempDatabase::Value(const std::string& sql, const std::string& none) const {
    std::string value;
    OnKept([&](TDbTransaction& transaction) {
        TDbQuery q(transaction.Connection(), &transaction);
        q.SetSQL(sql);
        q.Open();
        // Only the first column of the first row is read; any other rows are ignored.
        value = q.IsEmpty() ? none : q.Fields(0).AsString();
    });
    return value;
}

void TempDatabase::RunScriptFile(const std::string& file) const {
    std::ifstream in(file);
    if (!in) throw Exception("Script não encontrado: " + file);
    std::stringstream text;
    text << in.rdbuf();
    // The whole file is passed as one text, and TDbScript runs it statement by statement.
    OnKept([&](TDbTransaction& transaction) { TDbScript(transaction.Connection(), &transaction).Execute(text.str()); });
}

bool TempDatabase::WaitForStatement(const std::string& start, const std::function<bool()>& done) const {
    // A separate connection, not the kept one and not under keptMutex_, so it can poll while the
    // kept connection is busy on another thread. current_connection in the query leaves its own
    // statement out.
    auto monitor = Connect();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < limit) {
        TDbTransaction t(*monitor);  // the monitoring tables are read once per transaction
        TDbQuery q(*monitor, &t);
        q.SetSQL("select count(*) from mon$statements where mon$state = 1 "
                 "and mon$attachment_id <> current_connection and upper(mon$sql_text) starting with upper(:start)");
        q.ParamByName("start").SetString(start);
        q.Open();
        // Returns as soon as one matching statement is active. The transaction is closed when t
        // goes out of scope.
        if (q.Fields(0).AsInteger() > 0) return true;
        t.Commit();
        // done() is checked before each poll, and polls are 5 ms apart until the 30 s limit.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// std::stoi throws if PORTA holds a value that is not a number.
bool TempDatabase::ServerListening() { return Responde("127.0.0.1", std::stoi(ServerPort())); }

TServidorBanco TempDatabase::Server() { return {"127.0.0.1", ServerPort(), ServerPassword()}; }

std::string TempDatabase::ServerPort() {
    const std::string porta = ValorDoServidorDeTeste("PORTA");
    return porta.empty() ? "3050" : porta;
}

std::string TempDatabase::ServerPassword() {
    const std::string deTeste = ValorDoServidorDeTeste("SENHA");
    // Order of precedence: SENHA from the test server's file, then PDV_FB_PASSWORD, then the file
    // beside the server's configuration, then the built-in default.
    if (!deTeste.empty()) return deTeste;
    const char* p = std::getenv("PDV_FB_PASSWORD");
    if (p && *p) return p;
    // Kept by scripts/start-firebird beside the server's configuration.
    const char* conf = std::getenv("PDV_FB_CONF");
    const auto file = std::filesystem::path(conf && *conf ? conf : "/etc/firebird/3.0/firebird.conf").parent_path() /
                      "pdv-senha-sysdba";
    std::string kept;
    std::ifstream in(file);
    std::getline(in, kept);
    // An empty or unreadable file gives the built-in default.
    return kept.empty() ? "pondwrift" : kept;
}
