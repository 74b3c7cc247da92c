#include "platform/db/DbStoredUnit.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbEspera.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/FbApi.h"

#include <cctype>
#include <chrono>
#include <cstdint>
#include <thread>

namespace dbunit {

namespace {

// How long the question waits for a transaction of the broken connection
// that the server has not ended yet, asking again every AskPause.
constexpr auto AskWait = std::chrono::seconds(5);
constexpr auto AskPause = std::chrono::milliseconds(100);

// An identity: "<transaction number>@<database stamp>".
struct TIdentity {
    std::uint64_t Number = 0;
    std::string Stamp;
};

bool Parse(const std::string& identity, TIdentity& unit) {
    const size_t at = identity.find('@');
    if (at == 0 || at == std::string::npos || at > 19 || at + 1 == identity.size()) return false;
    for (size_t i = 0; i < at; ++i)
        if (!std::isdigit(static_cast<unsigned char>(identity[i]))) return false;
    unit.Number = std::stoull(identity.substr(0, at));
    unit.Stamp = identity.substr(at + 1);
    return true;
}

enum class TState { Committed, RolledBack, Active, Other };

// The state the server records for a transaction, in the words of its refusal
// to reconnect to it (it reconnects only to one prepared by a two-phase
// commit): "transaction N is committed", "rolled back" or "active".
TState StateInRefusal(const ISC_STATUS* status) {
    // The message's arguments follow its code: the number, then the state
    // (the last of them).
    std::string state;
    bool inMessage = false;
    for (const ISC_STATUS* p = status; *p != isc_arg_end; p += *p == isc_arg_cstring ? 3 : 2) {
        if (p[0] == isc_arg_gds) inMessage = p[1] == isc_tra_state;
        else if (inMessage && p[0] == isc_arg_string) state = reinterpret_cast<const char*>(p[1]);
    }
    if (state == "committed") return TState::Committed;
    if (state == "rolled back") return TState::RolledBack;
    if (state == "active") return TState::Active;
    return TState::Other;
}

TState StateOf(TDbConnection& connection, std::uint64_t number) {
    isc_db_handle* db = connection.Handle();
    const short length = number > 0xffffffffu ? 8 : 4;
    char id[8];
    for (int i = 0; i < length; ++i) id[i] = static_cast<char>((number >> (8 * i)) & 0xff);
    isc_tr_handle transaction = 0;
    ISC_STATUS_ARRAY status;
    // Reconnected: a transaction prepared by a two-phase commit, which this
    // program never makes; it is left to whoever prepared it.
    if (connection.Api().reconnect_transaction(status, db, &transaction, length, id) == 0) return TState::Other;
    if (EDatabaseError::IsLoss(status)) connection.Raise(status);
    return StateInRefusal(status);
}

} // namespace

std::string IdentityOf(TDbTransaction& transaction) {
    TDbConnection& connection = transaction.Connection();
    const std::string stamp = connection.DatabaseStamp();
    const char item = isc_info_tra_id;
    char buffer[32];
    ISC_STATUS_ARRAY status;
    if (connection.Api().transaction_info(status, transaction.Handle(), 1, &item, sizeof buffer, buffer))
        connection.Raise(status);
    const int length = buffer[0] == isc_info_tra_id ? connection.Api().vax_integer(buffer + 1, 2) : 0;
    if (length < 1 || length > 8) throw EDatabaseError("O servidor não informou o número da transação");
    std::uint64_t number = 0;
    for (int i = length; i-- > 0;) number = (number << 8) | static_cast<unsigned char>(buffer[3 + i]);
    return std::to_string(number) + "@" + stamp;
}

TAnswer Ask(TDbConnection& connection, const std::string& identity, std::string& reason) {
    TIdentity unit;
    if (!Parse(identity, unit)) return TAnswer::Unknowable;
    try {
        if (connection.DatabaseStamp() != unit.Stamp) return TAnswer::Unknowable;
        const auto limit = std::chrono::steady_clock::now() + AskWait;
        for (;;) {
            switch (StateOf(connection, unit.Number)) {
            case TState::Committed:
                return TAnswer::Stored;
            case TState::RolledBack:
                return TAnswer::NotStored;
            case TState::Other:
                return TAnswer::Unknown;
            case TState::Active:
                break;
            }
            if (std::chrono::steady_clock::now() >= limit) return TAnswer::Unknown;
            TDbEspera::Chama([] { std::this_thread::sleep_for(AskPause); });
        }
    } catch (const EDatabaseError& e) {
        if (!e.Reason.empty()) reason = e.Reason;
        return TAnswer::Unknown;
    }
}

} // namespace dbunit
