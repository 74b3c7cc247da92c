#pragma once
// Something that holds Firebird handles of a connection (statements,
// transactions, open record sets): told to release them before the connection
// detaches.
class TDbConnectionClient {
public:
    virtual void ConnectionClosing() = 0;

protected:
    ~TDbConnectionClient() = default;
};
