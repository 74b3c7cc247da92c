#pragma once
// The ownership of an NFC-e row by the terminal working on it (its issue,
// its sending again, its protocol query), from before the row's first
// commit to the storing of its answer: the row's code inserted into
// NFCE_DONO in a transaction of its own, never committed. While the owner
// lives no other terminal can insert the same code; when the owner ends its
// work (or is killed and the server undoes its transaction) the code is
// free again. Released when the object goes.
#include "platform/db/DbTransaction.h"

class TDbConnection;

class TDonoNFCe {
public:
    explicit TDonoNFCe(TDbConnection& banco);
    TDonoNFCe(const TDonoNFCe&) = delete;
    TDonoNFCe& operator=(const TDonoNFCe&) = delete;

    // True when this terminal now owns the row `codigo`; false when another
    // live terminal owns it (after waiting a second for it at most).
    bool Toma(int codigo);

private:
    TDbTransaction transacao_;
};
