#pragma once
// Something that holds Firebird handles of a connection (statements,
// transactions, open record sets): told to release them before the connection
// detaches, or when the connection broke (the handles are dead then; rows
// already read stay where a client keeps them).
class TDbConnectionClient {
public:
    virtual void ConnectionClosing() = 0;
    virtual void ConnectionLost() { ConnectionClosing(); }

protected:
    ~TDbConnectionClient() = default;
};
