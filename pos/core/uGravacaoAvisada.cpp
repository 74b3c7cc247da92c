/*
 * Runs a screen's unit of work with TRespostaPerdida so that a commit whose answer is lost is
 * settled later. Grava runs and commits the unit and keeps its notice when the commit stays in
 * doubt. JaGravada, called before the next save, asks whether that unit was stored.
 */
#include "pos/core/uGravacaoAvisada.h"

#include <optional>

#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"
#include "platform/ui/Dialogs.h"

bool TGravacaoAvisada::JaGravada(const TAvisoGravacao& aviso) {
    if (!envio_.EmDuvida()) return false;
    const TAvisoGravacao duvida = duvida_;
    if (envio_.Gravada()) {
        Dialogs().ShowMessage(duvida.Gravada);
        return true;
    }
    // Different Gravada texts mean the doubt was about another save, so the user hears it was not
    // stored. A repeat of the same save just stores it now.
    if (duvida.Gravada != aviso.Gravada) Dialogs().ShowMessage(duvida.NaoGravada);
    return false;
}

bool TGravacaoAvisada::Grava(TDbTransaction& transacao, const TAvisoGravacao& aviso,
                             const std::function<bool()>& trabalho) {
    try {
        if (!trabalho()) {
            // With nothing to do, the unit is undone and no commit is made.
            transacao.RollbackRetaining();
            return false;
        }
        // The texts are described before the commit so that the layer can tell them if the
        // commit's answer is lost.
        transacao.DescribeUnit(aviso.Gravada, aviso.NaoGravada);
        transacao.CommitRetaining();
    } catch (const std::exception& e) {
        const std::optional<std::string> perda = envio_.Falhou(transacao, e);
        // A failure that is not a lost connection is rethrown unchanged.
        if (!perda) throw;
        if (envio_.EmDuvida()) duvida_ = aviso;
        // Broken before its commit (not settled by the server): nothing stored.
        const bool antes = !envio_.EmDuvida() && !dynamic_cast<const EDbNotStored*>(&e);
        throw EGravacaoPerdida(*perda + (antes ? "\r" + aviso.NadaFeito : std::string()));
    }
    if (transacao.StoredAfterLoss()) Dialogs().ShowMessage(aviso.Gravada);
    return true;
}
