#include "platform/db/DbTransaction.h"

#include "platform/DateTime.h"
#include "platform/FormatBR.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbStoredUnit.h"
#include "platform/db/DbUnitsInDoubt.h"
#include "platform/db/DbEspera.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/FbApi.h"

#include <string>

TDbTransaction::TDbTransaction(TDbConnection& connection) : connection_(connection) {
    connection_.AddClient(this);
}

TDbTransaction::~TDbTransaction() {
    try {
        Rollback();
    } catch (...) {
        // Nothing sensible to do with a failing rollback at destruction.
    }
    connection_.RemoveClient(this);
}

void TDbTransaction::CheckNotLost() const {
    if (lostWork_) throw EDbConnectionLost();
}

void TDbTransaction::StartTransaction() {
    if (Active()) throw EDatabaseError("A transação já está ativa");
    CheckNotLost();
    isc_db_handle* db = connection_.Handle();
    if (Active()) return;  // started by the connection's own work after connecting
    std::string tpb = ReadOnlySnapshot
        ? std::string{isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency}
        : std::string{isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version};
    // Undone without an undo log, a transaction is recorded as rolled back,
    // never as committed: what the question after a lost answer reads.
    if (!ReadOnlySnapshot && connection_.Params.SettlesLostCommits) tpb += isc_tpb_no_auto_undo;
    if (LockTimeout > 0) {
        tpb += {isc_tpb_wait, isc_tpb_lock_timeout, 4};
        for (int i = 0; i < 4; ++i) tpb += static_cast<char>((static_cast<unsigned>(LockTimeout) >> (8 * i)) & 0xff);
    } else {
        tpb += isc_tpb_nowait;
    }
    const TFbApi& api = connection_.Api();
    ISC_STATUS_ARRAY status;
    // One entry of isc_start_multiple's transaction-existence block.
    struct {
        isc_db_handle* db;
        long tpbLength;
        const char* tpb;
    } teb{db, static_cast<long>(tpb.size()), tpb.data()};
    if (api.start_multiple(status, &handle_, 1, &teb)) {
        handle_ = 0;
        connection_.Raise(status);
    }
    wrote_ = false;
}

isc_tr_handle* TDbTransaction::Handle() {
    if (!Active()) StartTransaction();
    return &handle_;
}

void TDbTransaction::End(EndCall call, bool retaining) {
    if (!Active()) return;
    ISC_STATUS_ARRAY status;
    ISC_STATUS rc = 0;
    TDbEspera::Chama([&] { rc = call(status, &handle_); });  // as every call that may wait on the server
    if (rc) {
        // A failed commit leaves the transaction open for a rollback.
        connection_.Raise(status);
    }
    if (!retaining) {
        connection_.TransactionEnded(&handle_);  // the engine closed its cursors
        handle_ = 0;
    }
    wrote_ = false;
}

void TDbTransaction::Commit() {
    CheckNotLost();
    CommitUnit(connection_.Api().commit_transaction.fn, false);
}

void TDbTransaction::CommitRetaining() {
    CheckNotLost();
    CommitUnit(connection_.Api().commit_retaining.fn, true);
}

void TDbTransaction::DescribeUnit(std::string ifStored, std::string ifNotStored) {
    ifStored_ = std::move(ifStored);
    ifNotStored_ = std::move(ifNotStored);
}

void TDbTransaction::ForgetDescription() {
    ifStored_.clear();
    ifNotStored_.clear();
}

void TDbTransaction::CommitUnit(EndCall call, bool retaining) {
    storedAfterLoss_ = false;
    if (!Active() || !wrote_ || !connection_.Params.SettlesLostCommits) {
        End(call, retaining);
        ForgetDescription();
        return;
    }
    const std::string identity = dbunit::IdentityOf(*this);
    try {
        End(call, retaining);
    } catch (const EDbConnectionLost& loss) {
        Settle(identity, loss);
    }
    ForgetDescription();
}

void TDbTransaction::Settle(const std::string& identity, const EDbConnectionLost& loss) {
    // The unit's transaction is gone from this side: the connection's own
    // work after connecting again may start the next one on this object.
    lostWork_ = false;
    std::string reason = loss.Reason;
    const dbunit::TAnswer answer = dbunit::Ask(connection_, identity, reason);
    if (answer == dbunit::TAnswer::Stored) {
        storedAfterLoss_ = true;
        return;
    }
    // Not stored, or not known: nothing later may commit on top of it
    // until the caller rolls back.
    lostWork_ = true;
    const TDateTime now = Now();
    const std::string sent = " feita em " + FormatBR::Data(now) + " às " + FormatBR::Hora(now);
    const std::string ifNotStored = !ifNotStored_.empty()
        ? ifNotStored_
        : "A gravação" + sent + " não chegou ao servidor (a conexão com o banco de dados caiu antes): nada dela "
          "foi gravado. Faça-a de novo.";
    const std::string ifStored = !ifStored_.empty()
        ? ifStored_
        : "A gravação" + sent + " chegou ao servidor antes de a conexão com o banco de dados cair: está gravada.";
    ForgetDescription();
    if (answer == dbunit::TAnswer::NotStored) throw EDbNotStored(ifNotStored);
    if (const auto& doubts = connection_.Params.UnitsInDoubt) {
        try {
            doubts->Keep({identity, ifStored, ifNotStored});
        } catch (const std::exception&) {
            // the doubt is still raised and told; only a restart would forget it
        }
    }
    throw EDbCommitInDoubt(identity, reason);
}

bool TDbTransaction::EndIfUnwritten() {
    if (!Active() || wrote_ || lostWork_) return false;
    Commit();
    return true;
}

void TDbTransaction::Rollback() {
    lostWork_ = false;
    ForgetDescription();
    try {
        End(connection_.Api().rollback_transaction.fn, false);
    } catch (const EDbConnectionLost&) {
        lostWork_ = false;  // the server has undone it already
    }
}

void TDbTransaction::RollbackRetaining() {
    lostWork_ = false;
    ForgetDescription();
    try {
        End(connection_.Api().rollback_retaining.fn, true);
    } catch (const EDbConnectionLost&) {
        lostWork_ = false;
    }
}

void TDbTransaction::RetryingLoss(const std::function<void()>& work) {
    // Only a break noticed now is worth a second try: a connection still
    // down has just been tried. A snapshot that already read is not tried
    // again: a new one would show another moment than the rows read before.
    const bool worthRetry = connection_.Connected() && !(ReadOnlySnapshot && Active());
    try {
        work();
    } catch (const EDbConnectionLost& e) {
        // A server that did not answer in its time (the reason told) is not
        // waited for a second time.
        if (!worthRetry || lostWork_ || !e.Reason.empty()) throw;
        work();
    }
}

void TDbTransaction::ConnectionClosing() {
    try {
        Rollback();
    } catch (...) {
        // The attachment goes away next; its transactions die with it.
    }
    handle_ = 0;
    wrote_ = false;
}

void TDbTransaction::ConnectionLost() {
    handle_ = 0;
    lostWork_ = lostWork_ || wrote_;
    wrote_ = false;
}
