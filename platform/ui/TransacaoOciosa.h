#pragma once
// The transaction the screen's thread shares among its windows, ended (a
// commit) whenever that thread's event loop is about to wait for events
// while the transaction holds nothing written. Windows that only read (a
// map refreshed on a timer, the register's state) then never keep a
// transaction open between their ticks, and the context a retaining commit
// keeps ends at the next wait: a transaction left open keeps Firebird from
// collecting the row versions committed after it began. A unit of work that
// wrote (or locked a row) is left for its own commit or rollback, also
// while a dialog of it waits for an answer; nothing is ended in the middle
// of a database call (the screen then paints in a loop of its own).
//
// Made on the screen's thread once its application exists (without one it
// does nothing); the transaction outlives it.
#include <QMetaObject>

class TDbTransaction;

class TTransacaoOciosa {
public:
    explicit TTransacaoOciosa(TDbTransaction& transacao);
    ~TTransacaoOciosa();
    TTransacaoOciosa(const TTransacaoOciosa&) = delete;
    TTransacaoOciosa& operator=(const TTransacaoOciosa&) = delete;

private:
    void Encerra();

    TDbTransaction& transacao_;
    QMetaObject::Connection conexao_;
    bool encerrando_ = false;
};
