#pragma once
// A failure of the database layer: Firebird's own message text (as
// fb_interpret renders the status vector), with its SQL code and GDS code.
// Errors raised by the layer itself carry codes 0.
#include "platform/Exception.h"

#include <ibase.h>

#include <cstdint>
#include <string>
#include <vector>

class TFbApi;

class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(const std::string& msg, long sqlCode = 0, long gdsCode = 0)
        : Exception(msg), SqlCode(sqlCode), GdsCode(gdsCode) {}

    // Raises the error a failed call left in `status`; `context` (may be empty)
    // is put before Firebird's text, on its own line. A status that says the
    // connection to the server is gone raises EDbConnectionLost instead.
    [[noreturn]] static void Raise(const TFbApi& api, const ISC_STATUS* status, const std::string& context = {});
    // `context` and Firebird's text, one line each.
    static std::string Interpret(const TFbApi& api, const ISC_STATUS* status, const std::string& context = {});
    // Whether `status` holds `gdsCode` anywhere in its chain.
    static bool Holds(const ISC_STATUS* status, ISC_STATUS gdsCode);
    // Every GDS code of the chain of `status`, the most general first.
    static std::vector<long> ChainCodes(const ISC_STATUS* status);
    // The text arguments of each code of the chain of `status`, as Arguments.
    static std::vector<std::vector<std::string>> ChainArguments(const ISC_STATUS* status);
    // Whether `status` says that an established connection broke (the server
    // stopped, the network went away).
    static bool IsLoss(const ISC_STATUS* status);
    // Whether `status` may stand for a connection the server ended (its
    // attachment deleted): the client library then reports what it still
    // believes of the dead handles ("Attempt to reopen an open cursor", an
    // invalid handle), not the loss itself.
    static bool MayHideLoss(const ISC_STATUS* status);
    // Whether this error holds `gdsCode`, as its own code or in its chain.
    bool HasCode(long gdsCode) const;
    // Whether the statement met a row or key another transaction has changed
    // and not committed yet, and waited for it in vain (or did not wait).
    bool IsLockConflict() const;

    long SqlCode;
    long GdsCode;
    // The GDS codes under GdsCode, the most general first ("Dynamic SQL
    // Error" is followed by what went wrong: a truncation, a character the
    // character set lacks...). Empty for errors of the layer itself.
    std::vector<long> Codes;
    // The text arguments of each code of Codes, in the same order: a
    // violated constraint's or index's name, then its table...
    std::vector<std::vector<std::string>> Arguments;
    // The first text argument of `gdsCode` in the chain; empty when none.
    std::string ArgumentOf(long gdsCode) const;
    // The transaction whose uncommitted change the statement met, when the
    // server named it (a lock conflict, an update conflict); 0 otherwise.
    std::int64_t ConcurrentTransaction() const;
    // For a connection that could not be made: what a person can do about it,
    // in Portuguese, without the password; empty when the cause is not one of
    // the usual ones.
    std::string Reason;
};

// The connection to the server broke. Work not committed is gone with it;
// the connection reconnects on its next use. When connecting again failed,
// Reason says why (in Portuguese, without the password or the connection
// string) on a line of its own under the message.
class EDbConnectionLost : public EDatabaseError {
public:
    explicit EDbConnectionLost(long gdsCode = 0, const std::string& reason = {})
        : EDbConnectionLost(std::string("Conexão com o banco de dados perdida; tentando novamente…") +
                                (reason.empty() ? "" : "\n" + reason),
                            gdsCode, reason) {}

protected:
    EDbConnectionLost(const std::string& message, long gdsCode, const std::string& reason)
        : EDatabaseError(message, 0, gdsCode) {
        Reason = reason;
    }
};

// Connecting again reached the database, but the program will not work on
// it (its structure is of another version): the connection is closed again,
// as a lost one, and the message is the reason alone, since trying again
// changes nothing until someone acts.
class EDbConnectionRefused : public EDbConnectionLost {
public:
    explicit EDbConnectionRefused(const std::string& reason) : EDbConnectionLost(reason, 0, reason) {}
};

// The answer to a commit was lost with the connection, and the server, asked
// again for the unit's identity (TDbTransaction), does not hold the unit:
// nothing of it was stored. The unit is gone as with any loss: it is rolled
// back and done again.
class EDbNotStored : public EDbConnectionLost {
public:
    explicit EDbNotStored(const std::string& message) : EDbConnectionLost(message, 0, {}) {}
};

// The answer to a commit was lost with the connection and the server could
// not be asked yet whether it stored the unit (still out of reach, or the
// broken connection's transaction not ended there yet): the unit is in
// doubt until the server answers for its identity. Reason, when known, says
// why the server could not be reached.
class EDbCommitInDoubt : public EDbConnectionLost {
public:
    EDbCommitInDoubt(std::string identity, const std::string& reason)
        : EDbConnectionLost(std::string("Conexão com o banco de dados perdida; tentando novamente…") +
                                (reason.empty() ? "" : "\n" + reason) +
                                "\nNão se sabe ainda se a gravação chegou ao servidor: isso será dito assim que ele "
                                "responder.",
                            0, reason),
          Identity(std::move(identity)) {}
    std::string Identity;
};
