/*
 * Keeps the units whose commit is in doubt in a file of four lines per unit (identity, escaped
 * text if stored, escaped text if not stored, send time in seconds) and settles them against the
 * server. The constructor loads the file once; Keep and Forget change the list under the mutex and
 * rewrite the file from it. Hold and Release only mark an identity in memory, so that Waiting and
 * Settle pass over it. Settle copies the units not held under the lock, asks the server for each
 * outside it, forgets each one answered and returns their texts.
 */
#include "platform/db/DbUnitsInDoubt.h"

#include "platform/ArquivoAtomico.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbStoredUnit.h"
#include "platform/db/EDatabaseError.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

namespace {

// One field per line: a backslash and a line break are escaped.
std::string Escaped(const std::string& text) {
    // Escaping the backslash itself lets Unescaped tell an escaped n from a real backslash
    // followed by n.
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

// A backslash followed by n or r gives a line break or carriage return, and followed by anything
// else gives that character, so a doubled backslash gives one. A lone backslash at the very end is
// kept as it is.
std::string Unescaped(const std::string& line) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\' || i + 1 == line.size()) {
            out += line[i];
            continue;
        }
        const char next = line[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

// Wall-clock seconds since the Unix epoch; Unknowable turns them back into a local date and time.
long long NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A unit the server can no longer be asked for: the database is another
// one now (restored from a copy), or the unit was kept by an older program.
std::string Unknowable(const TDbUnitsInDoubt::TUnit& unit) {
    const TDateTime sent = UnixToLocal(static_cast<std::time_t>(unit.SentAt));
    return "Não é mais possível saber se a gravação feita em " + FormatBR::Data(sent) + " às " + FormatBR::Hora(sent) +
           " chegou ao servidor (a conexão caiu durante ela): confira os dados dela.";
}

} // namespace

// A missing file means no units yet. A file that exists but cannot be opened, or whose existence
// cannot be checked, raises instead of starting empty, since the next Write would replace the file
// with the empty list.
TDbUnitsInDoubt::TDbUnitsInDoubt(std::filesystem::path file) : file_(std::move(file)) {
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        std::error_code erro;
        if (std::filesystem::exists(file_, erro) || erro) throw Exception("Não foi possível ler " + file_.string());
        return;
    }
    std::string identity, ifStored, ifNotStored, sentAt;
    // Units are read four lines at a time, and a trailing group of fewer than four lines is
    // dropped. The identity is taken as it is, because Write does not escape it.
    while (std::getline(in, identity) && std::getline(in, ifStored) && std::getline(in, ifNotStored) &&
           std::getline(in, sentAt)) {
        TUnit unit{identity, Unescaped(ifStored), Unescaped(ifNotStored), 0};
        // A send time that does not parse leaves SentAt at 0.
        std::istringstream(sentAt) >> unit.SentAt;
        units_.push_back(std::move(unit));
    }
}

void TDbUnitsInDoubt::Write() const {
    std::string text;
    for (const TUnit& u : units_)
        text += u.Identity + "\n" + Escaped(u.IfStored) + "\n" + Escaped(u.IfNotStored) + "\n" +
                std::to_string(u.SentAt) + "\n";
    arquivo::GravarAtomico(file_, text, 0600);
}

void TDbUnitsInDoubt::Keep(TUnit unit) {
    // Any SentAt the caller set is overwritten with the moment the doubt is kept.
    unit.SentAt = NowSeconds();
    std::lock_guard lock(mutex_);
    units_.push_back(std::move(unit));
    Write();
}

void TDbUnitsInDoubt::Forget(const std::string& identity) {
    std::lock_guard lock(mutex_);
    held_.erase(identity);
    // Removes every unit with this identity. The hold is dropped even when none is found, but the
    // file is rewritten only when one was removed.
    const auto end = std::remove_if(units_.begin(), units_.end(), [&](const TUnit& u) { return u.Identity == identity; });
    if (end == units_.end()) return;
    units_.erase(end, units_.end());
    Write();
}

void TDbUnitsInDoubt::Hold(const std::string& identity) {
    std::lock_guard lock(mutex_);
    held_.insert(identity);
}

void TDbUnitsInDoubt::Release(const std::string& identity) {
    std::lock_guard lock(mutex_);
    held_.erase(identity);
}

bool TDbUnitsInDoubt::Waiting() const {
    std::lock_guard lock(mutex_);
    return std::any_of(units_.begin(), units_.end(), [&](const TUnit& u) { return !held_.contains(u.Identity); });
}

std::vector<std::string> TDbUnitsInDoubt::Settle(TDbConnection& connection) {
    // Units are copied under the lock and the server is asked outside it, so other threads can
    // Keep, Hold or Release while the server is slow to answer.
    std::vector<TUnit> asked;
    {
        std::lock_guard lock(mutex_);
        for (const TUnit& u : units_)
            if (!held_.contains(u.Identity)) asked.push_back(u);
    }
    std::vector<std::string> told;
    for (const TUnit& unit : asked) {
        std::string reason;
        // Only the screen that made a unit waits for it: here a unit still
        // alive on a connection this terminal cannot end is left for later.
        const dbunit::TAnswer answer = dbunit::Ask(connection, unit.Identity, reason, false);
        // Unknown while still connected means the unit is alive on a connection this terminal
        // cannot end, so it is skipped and kept. Unknown with the connection gone stops the loop:
        // the units already answered have been forgotten, so their texts are returned instead of
        // raising, which would drop them.
        if (answer == dbunit::TAnswer::Unknown) {
            if (connection.Connected()) continue;
            if (!told.empty()) break;  // the ones answered are told now; the rest at the next ask
            throw EDbConnectionLost(0, reason);
        }
        Forget(unit.Identity);
        // Any answer other than Stored or NotStored gets Unknowable's text, dated by the unit's
        // SentAt.
        told.push_back(answer == dbunit::TAnswer::Stored      ? unit.IfStored
                       : answer == dbunit::TAnswer::NotStored ? unit.IfNotStored
                                                              : Unknowable(unit));
    }
    return told;
}
