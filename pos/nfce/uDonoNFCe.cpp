/*
 * Claims an NFC-e row by inserting its code into NFCE_DONO inside the object's own transaction,
 * which waits at most one second on locks.
 */
#include "pos/nfce/uDonoNFCe.h"

#include "platform/db/DbQuery.h"
#include "platform/db/EDatabaseError.h"

TDonoNFCe::TDonoNFCe(TDbConnection& banco) : transacao_(banco) { transacao_.LockTimeout = 1; }

bool TDonoNFCe::Toma(int codigo) {
    TDbQuery q(transacao_.Connection(), &transacao_);
    q.SetSQL("insert into NFCE_DONO (codigo) values (:codigo)");
    q.ParamByName("codigo").SetInteger(codigo);
    try {
        q.ExecSQL();
    } catch (const EDbConnectionLost&) {
        // A lost connection propagates instead of being read as another terminal's ownership.
        throw;
    } catch (const EDatabaseError&) {
        return false;  // the code is another live terminal's
    }
    return true;
}
