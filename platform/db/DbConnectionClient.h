#pragma once
// Something that holds Firebird handles of a connection (statements,
// transactions, open record sets): told to release them before the connection
// detaches, or when the connection broke (the handles are dead then; rows
// already read stay where a client keeps them); and told when a transaction
// of the connection ended, which closed the cursors open on it.
#include <ibase.h>

class TDbConnectionClient {
public:
    virtual void ConnectionClosing() = 0;
    virtual void ConnectionLost() { ConnectionClosing(); }
    // `transaction` (its handle's address, still valid while told) was
    // committed or rolled back; a client must not leave or join the
    // connection's list while told.
    virtual void TransactionEnded(const isc_tr_handle* /*transaction*/) {}

protected:
    ~TDbConnectionClient() = default;
};
