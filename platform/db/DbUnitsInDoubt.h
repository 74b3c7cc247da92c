#pragma once
// The units of work whose commit stays in doubt (EDbCommitInDoubt: the
// answer was lost and the server could not be asked yet), kept in a private
// file replaced whole at every change, so a program started again still
// knows them. When the server answers again each one is told once, with
// what it was, and forgotten. A screen that settles its own unit (it asks
// at its next save, TRespostaPerdida) holds it meanwhile: a held unit is
// told by the screen, not here, and is left here, to be told at the next
// start, only when the screen gives it up without settling it.
// Safe to share between the connections of several threads.
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class TDbConnection;

class TDbUnitsInDoubt {
public:
    struct TUnit {
        std::string Identity;
        std::string IfStored;     // what the user is told when the server holds it
        std::string IfNotStored;  // ... and when it does not
        long long SentAt = 0;     // seconds since 1970 when its commit was sent
    };

    // The units kept in `file` (none when it does not exist yet). A file
    // that cannot be read raises Exception.
    explicit TDbUnitsInDoubt(std::filesystem::path file);

    // Keeps a unit whose commit was just sent (its SentAt is now).
    void Keep(TUnit unit);
    void Forget(const std::string& identity);
    void Hold(const std::string& identity);
    void Release(const std::string& identity);
    // Whether a unit not held waits to be told (nothing asked of the server).
    bool Waiting() const;

    // Asks the server, on `connection`, for each unit not held: the texts of
    // those it answered for (told now, and forgotten). A unit whose
    // transaction is still alive on a connection this terminal cannot end is
    // kept, without waiting for it. A server out of reach raises
    // EDbConnectionLost with the units kept.
    std::vector<std::string> Settle(TDbConnection& connection);

private:
    void Write() const;  // with mutex_ held

    const std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::vector<TUnit> units_;
    std::set<std::string> held_;
};
