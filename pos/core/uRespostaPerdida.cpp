/*
 * Keeps at most one commit in doubt per instance, marked by a non-null `banco_`. Falhou enters the
 * doubt from an EDbCommitInDoubt and holds its identity in the connection's UnitsInDoubt registry.
 * Gravada asks the server for that identity. Resolvida forgets it from the registry and Solta only
 * releases it. Both clear the state, so a later call does nothing.
 */
#include "pos/core/uRespostaPerdida.h"

#include "platform/Exception.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbStoredUnit.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/DbUnitsInDoubt.h"
#include "platform/db/EDatabaseError.h"
#include "pos/core/uGuarda.h"

TRespostaPerdida::~TRespostaPerdida() { Solta(); }

void TRespostaPerdida::Solta() {
    if (banco_ && banco_->Params.UnitsInDoubt) banco_->Params.UnitsInDoubt->Release(identidade_);
    banco_ = nullptr;
    identidade_.clear();
}

std::optional<std::string> TRespostaPerdida::Falhou(TDbTransaction& transacao, const std::exception& e) {
    try {
        // A failing rollback is swallowed so that `e`, not the rollback's error, is what gets
        // reported.
        transacao.RollbackRetaining();
    } catch (const std::exception&) {
        // the attempt's own failure is the one to tell
    }
    const auto* perda = dynamic_cast<const EDbConnectionLost*>(&e);
    if (!perda) return std::nullopt;
    // Reached only when `e` is also a connection loss; any other failure returns nullopt above.
    if (const auto* duvida = dynamic_cast<const EDbCommitInDoubt*>(&e)) {
        // The previous identity is forgotten in the registry before it is replaced.
        Resolvida();  // an earlier doubt is this one's now: the same work, sent again
        banco_ = &transacao.Connection();
        identidade_ = duvida->Identity;
        if (banco_->Params.UnitsInDoubt) banco_->Params.UnitsInDoubt->Hold(identidade_);
    }
    return AvisoDePerda(*perda);
}

bool TRespostaPerdida::Gravada() {
    if (!banco_) return false;
    std::string motivo;
    const dbunit::TAnswer resposta = dbunit::Ask(*banco_, identidade_, motivo);
    if (resposta == dbunit::TAnswer::Unknown) {
        // Resolvida is not called on this path, so the unit stays in doubt and the next save asks
        // again.
        if (!banco_->Connected()) throw EDbConnectionLost(0, motivo);
        // The server answers, and still runs it on a connection this
        // terminal cannot end.
        throw Exception("Não se sabe ainda se a gravação anterior chegou ao servidor: ela continua em andamento "
                        "nele. Tente de novo em instantes; nada será gravado duas vezes.");
    }
    Resolvida();
    // The doubt is settled before raising, so the unanswerable question is not asked again.
    if (resposta == dbunit::TAnswer::Unknowable)
        throw Exception("Não é mais possível saber se a gravação chegou ao servidor (o banco de dados não é mais o "
                        "mesmo): confira os dados dela.");
    return resposta == dbunit::TAnswer::Stored;
}

void TRespostaPerdida::Resolvida() {
    if (banco_ && banco_->Params.UnitsInDoubt) banco_->Params.UnitsInDoubt->Forget(identidade_);
    banco_ = nullptr;
    identidade_.clear();
}
