#pragma once
// One Firebird transaction on a connection: read committed, record version,
// waiting on locks for at most LockTimeout seconds. It starts on first use;
// Commit/Rollback end it, CommitRetaining/RollbackRetaining end the unit of
// work and keep the transaction context open. Ending an inactive transaction
// does nothing.
#include "platform/db/DbConnectionClient.h"

#include <ibase.h>

class TDbConnection;

class TDbTransaction : private TDbConnectionClient {
public:
    explicit TDbTransaction(TDbConnection& connection);
    ~TDbTransaction();  // rolls back work not committed
    TDbTransaction(const TDbTransaction&) = delete;
    TDbTransaction& operator=(const TDbTransaction&) = delete;

    int LockTimeout = 10;  // seconds; applies to transactions started after the change

    void StartTransaction();  // raises when already active
    void Commit();
    void CommitRetaining();
    void Rollback();
    void RollbackRetaining();
    bool Active() const { return handle_ != 0; }

    TDbConnection& Connection() { return connection_; }
    isc_tr_handle* Handle();  // starts the transaction when not active

private:
    void ConnectionClosing() override;
    using EndCall = ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*);
    void End(EndCall call, bool retaining);

    TDbConnection& connection_;
    isc_tr_handle handle_ = 0;
};
