#pragma once
// A connection to a Firebird database through the client library named in
// the parameters. An empty server means the embedded engine (the database is
// opened by its path); otherwise "server/port:database" over TCP.
// The connection speaks UTF-8 and Firebird transliterates to the database's
// character set. Transactions, queries and scripts made on a connection must
// be destroyed before it.
#include "platform/db/DbConnectionClient.h"

#include <ibase.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TFbApi;
class TDbTransaction;

struct TDbConnectionParams {
    std::string Server;                 // "" = embedded engine
    std::string Port = "3050";
    std::string Database;
    std::string UserName = "SYSDBA";
    std::string Password;
    std::string CharacterSet = "UTF8";
    std::string VendorLib = "libfbclient.so.2";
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
    bool Connected() const { return handle_ != 0; }

    // Creates Params.Database (page size 8192, default character set WIN1252)
    // and leaves the connection connected to it.
    void CreateDatabase();

    // "server/port:database", or the plain path for the embedded engine.
    std::string ConnectString() const;

    // The transaction used by queries and scripts given none: the one set here,
    // or one the connection owns.
    TDbTransaction& DefaultTransaction();
    void SetDefaultTransaction(TDbTransaction* transaction) { defaultTransaction_ = transaction; }

    // For the layer's own classes.
    const TFbApi& Api();                 // loads Params.VendorLib on first use
    isc_db_handle* Handle();             // connects when not connected
    void AddClient(TDbConnectionClient* client);
    void RemoveClient(TDbConnectionClient* client);

private:
    std::string ParamBlock() const;

    const TFbApi* api_ = nullptr;
    std::string apiPath_;
    isc_db_handle handle_ = 0;
    std::vector<TDbConnectionClient*> clients_;
    TDbTransaction* defaultTransaction_ = nullptr;
    std::unique_ptr<TDbTransaction> ownTransaction_;
};
