#pragma once
// One Firebird transaction on a connection: read committed, record version
// (or a read-only snapshot, ReadOnlySnapshot), waiting on locks for at most LockTimeout seconds (0: not at all, a row
// another transaction holds is refused at once). It starts on first use;
// Commit/Rollback end it, CommitRetaining/RollbackRetaining end the unit of
// work and keep the transaction context open. Ending an inactive transaction
// does nothing.
//
// On a connection whose Params.SettlesLostCommits is on, a unit of work that
// wrote takes its identity (its transaction's number, dbunit) just before
// its commit, and its transaction keeps no undo log. When the commit's own
// answer is lost with the connection, the server is asked on a new
// connection what became of that transaction: committed, the commit returns
// (StoredAfterLoss says so); rolled back, EDbNotStored is raised (nothing of
// the unit was stored); out of reach, EDbCommitInDoubt, and the unit is kept
// in Params.UnitsInDoubt to be told when the server answers again.
//
// When the connection breaks, the server undoes the unit of work. A unit
// that may have written something (TDbStatement says which statements may)
// stays refused (EDbConnectionLost) until it is
// rolled back, so no later statement can commit half of it; a unit that had
// only read starts again on the next use.
#include "platform/db/DbConnectionClient.h"

#include <ibase.h>

#include <functional>
#include <string>

class TDbConnection;
class EDbConnectionLost;

class TDbTransaction final : private TDbConnectionClient {
public:
    explicit TDbTransaction(TDbConnection& connection);
    ~TDbTransaction();  // rolls back work not committed
    TDbTransaction(const TDbTransaction&) = delete;
    TDbTransaction& operator=(const TDbTransaction&) = delete;

    int LockTimeout = 10;  // seconds (0: no wait); applies to transactions started after the change
    // Read-only and snapshot (concurrency) in place of read committed: every
    // statement sees the database as it was when the transaction started
    // (a reply of several queries shows one moment); applies to
    // transactions started after the change.
    bool ReadOnlySnapshot = false;

    void StartTransaction();  // raises when already active
    void Commit();
    void CommitRetaining();
    void Rollback();
    void RollbackRetaining();
    bool Active() const { return handle_ != 0; }
    // Ends the transaction with a commit when its unit of work cannot have
    // written anything (nor locked a row): a half-done unit is never
    // committed so. The next use starts it again. A
    // transaction left open, even one that only reads, keeps Firebird from
    // collecting the row versions committed after it began, and a retaining
    // commit hands that start on to the transaction it begins. Whether it
    // ended one.
    bool EndIfUnwritten();

    // Runs `work` (statements on this transaction); when the connection broke
    // under it and the unit cannot have written anything, nothing was done: the
    // connection is made again and `work` runs once more (not for a
    // ReadOnlySnapshot that already read: the new one would be another moment).
    void RetryingLoss(const std::function<void()>& work);
    // Told by statements that may change data.
    void NoteWrite() { wrote_ = true; }

    // What the user is told of the unit of work now if its commit's answer
    // is lost: when the server turns out to hold it, and when it does not
    // (EDbNotStored's message). Cleared when the unit ends; a unit not
    // described is told by the moment it was sent.
    void DescribeUnit(std::string ifStored, std::string ifNotStored);
    // Whether the last commit lost its answer and the server, asked, held
    // the unit: stored, as the commit's return says; the caller may tell so.
    bool StoredAfterLoss() const { return storedAfterLoss_; }

    TDbConnection& Connection() { return connection_; }
    isc_tr_handle* Handle();  // starts the transaction when not active

private:
    void ConnectionClosing() override;
    void ConnectionLost() override;
    void CheckNotLost() const;
    using EndCall = ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*);
    void End(EndCall call, bool retaining);
    // A commit (or commit-retaining) with the unit's identity recorded when
    // it wrote, settled by the server after a lost answer.
    void CommitUnit(EndCall call, bool retaining);
    // The commit of the unit `identity` lost its answer (`loss`): returns
    // when the server holds it, raises otherwise.
    void Settle(const std::string& identity, const EDbConnectionLost& loss);
    void ForgetDescription();

    TDbConnection& connection_;
    isc_tr_handle handle_ = 0;
    bool wrote_ = false;     // the unit of work may have changed data
    bool lostWork_ = false;  // ... and the connection broke under it
    bool storedAfterLoss_ = false;
    std::string ifStored_, ifNotStored_;
};
