#pragma once
// A screen's unit of work whose commit may lose its answer, told to the user
// by what it does (an item cancelled, a bill queued, a register opened):
// stored with the answer lost, the user reads that it was stored; broken
// before the commit, the loss and that nothing was done; in doubt (the
// server out of reach), the loss, and the unit is held by the screen: its
// next save asks the server first, so the same click does not store it twice.
// A unit given up in doubt (the screen closed) is told by the handler guard
// once the server answers.
#include <functional>
#include <string>

#include "platform/Exception.h"
#include "pos/core/uRespostaPerdida.h"

class TDbTransaction;

// What the user reads of a unit: stored although its answer was lost; not
// stored, the server asked; and what did not happen when the connection
// broke before the commit.
struct TAvisoGravacao {
    std::string Gravada;
    std::string NaoGravada;
    std::string NadaFeito;
};

// A save that failed with the connection: its text is what the user is told.
class EGravacaoPerdida : public Exception {
public:
    using Exception::Exception;
};

class TGravacaoAvisada {
public:
    // Before a save told by `aviso`, the screen's save left in doubt is
    // asked about: stored, the user reads what it did and true (the click
    // does nothing more). Not stored, false: the click does its work; the
    // user is told first when the doubt was of another save. False with no
    // save in doubt. A connection lost again raises, the doubt kept.
    bool JaGravada(const TAvisoGravacao& aviso);
    // Runs `trabalho` (the unit's statements on `transacao`) and commits it
    // (retaining). False when `trabalho` found nothing to do (the unit undone).
    // Stored with its answer lost, the user is told `aviso.Gravada`. A failure
    // undoes the unit; a lost connection raises EGravacaoPerdida with what the
    // user is told, other failures pass on.
    bool Grava(TDbTransaction& transacao, const TAvisoGravacao& aviso, const std::function<bool()>& trabalho);

private:
    TRespostaPerdida envio_;
    TAvisoGravacao duvida_;  // of the save in doubt
};
