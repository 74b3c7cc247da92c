#include "platform/db/DbStoredUnit.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbEspera.h"
#include "platform/db/DbTerminalConnections.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/FbApi.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <thread>

namespace dbunit {

namespace {

// How long the question waits for a transaction of the broken connection
// that the server has not ended yet (ended by this terminal, or about to be
// noticed broken), asking again every AskPause.
constexpr auto AskWait = std::chrono::seconds(5);
constexpr auto AskPause = std::chrono::milliseconds(100);

// An identity: "<transaction number>@<database stamp>@<connection>", the
// connection being the server's number of the one the unit was made on (a
// unit kept by the program of the version before has none: 0).
struct TIdentity {
    std::uint64_t Number = 0;
    std::string Stamp;
    std::int64_t Attachment = 0;
};

bool Digits(const std::string& text) {
    return !text.empty() && text.size() <= 18 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool Parse(const std::string& identity, TIdentity& unit) {
    const size_t at = identity.find('@');
    if (at == std::string::npos || !Digits(identity.substr(0, at))) return false;
    const size_t second = identity.find('@', at + 1);
    unit.Stamp = identity.substr(at + 1, second == std::string::npos ? std::string::npos : second - at - 1);
    if (unit.Stamp.empty()) return false;
    if (second != std::string::npos) {
        if (!Digits(identity.substr(second + 1))) return false;
        unit.Attachment = std::stoll(identity.substr(second + 1));
    }
    unit.Number = std::stoull(identity.substr(0, at));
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
    return std::to_string(number) + "@" + stamp + "@" + std::to_string(connection.Attachment());
}

TAnswer Ask(TDbConnection& connection, const std::string& identity, std::string& reason, bool patient) {
    TIdentity unit;
    if (!Parse(identity, unit)) return TAnswer::Unknowable;
    try {
        if (connection.DatabaseStamp() != unit.Stamp) return TAnswer::Unknowable;
        // A database put back from a copy keeps its stamp: a number it has
        // not given yet is another history's (and would be another unit's
        // later).
        if (unit.Number >= connection.NextTransaction()) return TAnswer::Unknowable;
        const auto limit = std::chrono::steady_clock::now() + AskWait;
        bool ended = false;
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
            // Still alive on the connection it was made on, which the server
            // holds for a link gone silent: this terminal's own is ended.
            if (!ended && unit.Attachment != 0 && unit.Attachment != connection.Attachment())
                ended = dbterminal::EndIfOver(connection, unit.Attachment);
            if ((!patient && !ended) || std::chrono::steady_clock::now() >= limit) return TAnswer::Unknown;
            TDbEspera::Chama([] { std::this_thread::sleep_for(AskPause); });
        }
    } catch (const EDatabaseError& e) {
        if (!e.Reason.empty()) reason = e.Reason;
        return TAnswer::Unknown;
    }
}

} // namespace dbunit
