#pragma once
// A connection to a Firebird database through the client library named in
// the parameters. An empty server means the embedded engine (the database is
// opened by its path); otherwise "server/port:database" over TCP.
// The connection speaks UTF-8 and Firebird transliterates to the database's
// character set. Transactions, queries and scripts made on a connection must
// be destroyed before it.
//
// A connection that breaks (the server stopped, the network went away) is
// noticed by the call that fails: it raises EDbConnectionLost, its handles
// are dropped (clients told ConnectionLost) and the next use connects again.
#include "platform/db/DbConnectionClient.h"

#include <ibase.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

class TFbApi;
class TServerSockets;
class TDbStatement;
class TDbRoutineNames;
class TDbTransaction;
class TDbUnitsInDoubt;

struct TDbConnectionParams {
    std::string Server;                 // "" = embedded engine
    std::string Port = "3050";
    std::string Database;
    std::string UserName = "SYSDBA";
    std::string Password;
    std::string CharacterSet = "UTF8";
    std::string VendorLib = "libfbclient.so.2";
    // Seconds a connection to a server may take before it is given up as
    // "did not answer"; 0 waits as long as the client library does. An
    // attempt given up ends with it (its sockets shut down), so no thread
    // nor socket of it is left waiting out the system's retries; a server
    // that answered and is slow to refuse the login is heard out. It is
    // also the deadline of the traffic of a connection made: a network cut
    // under it (packets dropped) breaks it within about this time plus a few
    // seconds, rather than leaving a statement waiting.
    int ConnectTimeout = 0;
    // Whether a commit whose answer is lost with the connection is settled by
    // asking the server what became of its transaction (TDbTransaction,
    // dbunit); off, such a commit is only raised as a loss.
    bool SettlesLostCommits = false;
    // Where the units whose commit stays in doubt are kept to be told when
    // the server answers again, even after a restart; none: only raised.
    std::shared_ptr<TDbUnitsInDoubt> UnitsInDoubt;
    // Who this terminal is (a token of its own, never another terminal's):
    // when set, each connection made carries it in its process name, and
    // ends the connections of this terminal the server still holds for a run
    // that is over or for a link this program lost (DbTerminalConnections).
    std::string Terminal;
};

class TDbConnection {
public:
    TDbConnection();
    ~TDbConnection();
    TDbConnection(const TDbConnection&) = delete;
    TDbConnection& operator=(const TDbConnection&) = delete;

    TDbConnectionParams Params;
    std::function<void(TDbConnection&)> AfterConnect;
    std::function<void(TDbConnection&)> BeforeDisconnect;

    void Connect();      // nothing when already connected
    void Disconnect();   // closes record sets, frees statements, rolls back transactions
    // At the end of a run: the connections of this terminal that this
    // program lost and the server may still hold, with their transactions
    // and rows, are ended on a connection of their own (within
    // Params.ConnectTimeout); nothing when it lost none. A server out of
    // reach raises: they are left to the next start of the terminal.
    void EndLostConnections() const;
    bool Connected() const { return handle_ != 0; }
    // Whether the connection broke and has not been made again yet, and how
    // many times a live connection broke so far.
    bool Lost() const { return lost_; }
    int Losses() const { return losses_; }

    // Creates Params.Database (page size 8192, default character set WIN1252)
    // and leaves the connection connected to it.
    void CreateDatabase();

    // "server/port:database", or the plain path for the embedded engine.
    std::string ConnectString() const;

    // The transaction used by queries and scripts given none: the one set here,
    // or one the connection owns.
    TDbTransaction& DefaultTransaction();
    void SetDefaultTransaction(TDbTransaction* transaction) { defaultTransaction_ = transaction; }

    // A statement prepared on this connection for `sql` (prepared with
    // `transaction` when it is not yet, or no longer after a break), kept for
    // the next calls with the same text: work repeated on a long-lived
    // connection is compiled by the server once, not at every call. The
    // KeptStatementsMax texts used last are kept; the statement stays valid
    // until the connection closes or KeptStatementsMax other texts are asked.
    TDbStatement& KeptStatement(TDbTransaction& transaction, const std::string& sql);
    static constexpr size_t KeptStatementsMax = 32;

    // The names through which a select may run stored code (see TDbRoutineNames).
    TDbRoutineNames& RoutineNames();

    // For the layer's own classes.
    const TFbApi& Api();                 // loads Params.VendorLib on first use
    isc_db_handle* Handle();             // connects when not connected
    void AddClient(TDbConnectionClient* client);
    void RemoveClient(TDbConnectionClient* client);
    // Tells the clients that `transaction` ended (committed or rolled back).
    void TransactionEnded(const isc_tr_handle* transaction);
    // Raises the error of a failed call on this connection (as
    // EDatabaseError::Raise); a broken connection is dropped first.
    [[noreturn]] void Raise(const ISC_STATUS* status, const std::string& context = {});
    // Drops the handles of a broken connection without a word to the server.
    void DropLost();
    // What tells this database from another one at the same place (one
    // restored from a copy, say): its creation instant as the server keeps
    // it, in hexadecimal. Asked once per connection made.
    const std::string& DatabaseStamp();
    // The server's number of the connection made last (CURRENT_CONNECTION),
    // asked when it was made; 0 while not connected.
    std::int64_t Attachment() const { return attachment_; }
    // A number no transaction of this database had before now: the one
    // the server gives a transaction started for the question.
    std::uint64_t NextTransaction();

private:
    // Whether the server still answers for the attachment; when it does not,
    // `status` holds why (a loss).
    bool Answers(ISC_STATUS* status);
    std::int64_t AskAttachment();
    void EndEarlierConnections();
    std::string ParamBlock() const;
    [[noreturn]] void RaiseConnectFailure(const ISC_STATUS* status, bool timedOut);
    void TellClients(void (TDbConnectionClient::*message)());

    const TFbApi* api_ = nullptr;
    std::string apiPath_;
    isc_db_handle handle_ = 0;
    bool lost_ = false;
    int losses_ = 0;
    std::string stamp_;  // DatabaseStamp of the attachment made last
    std::int64_t attachment_ = 0;
    std::vector<TDbConnectionClient*> clients_;
    std::shared_ptr<TServerSockets> sockets_;  // the ones the library opened for this connection
    TDbTransaction* defaultTransaction_ = nullptr;
    std::unique_ptr<TDbTransaction> ownTransaction_;
    std::list<std::unique_ptr<TDbStatement>> kept_;  // the one used last first
    std::unique_ptr<TDbRoutineNames> routineNames_;  // made at its first use
};
