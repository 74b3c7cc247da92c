#include "platform/db/DbStoredUnit.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbStatement.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"

#include <cctype>
#include <cstdint>
#include <random>
#include <vector>

namespace dbunit {

namespace {

// The table's name goes into the statements' text: a plain identifier only.
const std::string& Checked(const std::string& table) {
    bool valid = !table.empty() && std::isalpha(static_cast<unsigned char>(table[0]));
    for (char c : table) valid = valid && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (!valid) throw EDatabaseError("Nome de tabela de unidades inválido: \"" + table + "\"");
    return table;
}

// Seconds the question waits for a transaction of the broken connection that
// the server has not ended yet (or for another terminal's commit under way).
constexpr int AskLockTimeout = 5;

} // namespace

std::string NewIdentity() {
    static const char digits[] = "0123456789abcdef";
    // Seeded once a thread from the system's source: the identity needs to
    // be unique among terminals, not secret, and a commit does not open the
    // source each time.
    thread_local std::mt19937_64 source = [] {
        std::random_device seed;
        std::seed_seq seeds{seed(), seed(), seed(), seed(), seed(), seed(), seed(), seed()};
        return std::mt19937_64(seeds);
    }();
    std::string identity;
    for (int i = 0; i < 2; ++i) {
        const std::uint64_t value = source();
        for (int j = 0; j < 16; ++j) identity += digits[(value >> (4 * j)) & 0xf];
    }
    return identity;
}

void Record(TDbTransaction& transaction, const std::string& table, const std::string& identity) {
    TDbStatement& insert = transaction.Connection().KeptStatement(
        transaction, "INSERT INTO " + Checked(table) + " (IDENTIDADE) VALUES (?)");
    insert.Execute(transaction, {TDbValue(identity)});
}

TAnswer Ask(TDbConnection& connection, const std::string& table, const std::string& identity, std::string& reason) {
    const std::string name = Checked(table);
    try {
        TDbTransaction question(connection);
        question.LockTimeout = AskLockTimeout;
        question.WaitsForPending = true;
        TDbStatement seen(connection);
        seen.Prepare(question, "SELECT COUNT(*) FROM " + name + " WHERE IDENTIDADE = ?");
        seen.Execute(question, {TDbValue(identity)});
        std::vector<TDbValue> count;
        seen.Fetch(count);
        seen.CloseCursor();
        question.Rollback();
        return !count.empty() && count[0].AsInteger() > 0 ? TAnswer::Stored : TAnswer::NotStored;
    } catch (const EDatabaseError& e) {
        // Out of reach, or a row still pending when the wait ran out.
        if (!e.Reason.empty()) reason = e.Reason;
        return TAnswer::Unknown;
    }
}

void ClearOld(TDbConnection& connection, const std::string& table) {
    try {
        TDbTransaction clearing(connection);
        clearing.LockTimeout = 0;
        clearing.RecordsUnit = false;
        TDbStatement remove(connection);
        remove.Prepare(clearing, "DELETE FROM " + Checked(table) + " WHERE GRAVADA_EM < DATEADD(" +
                                     std::to_string(-KeptDays) + " DAY TO CURRENT_TIMESTAMP)");
        remove.Execute(clearing, {});
        clearing.Commit();
    } catch (const EDatabaseError&) {
        // cleared by another terminal, or at the next chance
    }
}

} // namespace dbunit
