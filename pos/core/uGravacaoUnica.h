#pragma once
// One save of a screen (a record, an entry, an item cancelled, a bill queued,
// a register opened) whose commit's answer may be lost with the connection.
// The database layer settles it when the server answers at once (stored: the
// save returns and the user is told; not stored: EDbNotStored); a save left
// in doubt (the server out of reach) is held here and asked about at the
// next save, so a click repeated never stores the same thing twice.
//
//   TGravacaoUnica gravacao_;  // a member of the screen
//   if (gravacao_.Grava(dm_.transacao, TGravacaoDe::Registro("A entrada de R$ 50,00", true), [&] {
//           ... statements on dm_.transacao ...
//           gravacao_.Confirma(dm_.transacao);  // in place of CommitRetaining
//       }) == TGravacao::JaEstavaGravada)
//       ... drop what was typed, show what the server holds ...
// A record set's post ends with gravacao_.Posta(dados, dm_.transacao) instead;
// work that may find nothing to save runs through GravaSeHouver.
// Cancelling what was typed calls Solta().
//
// A save that works out itself what a lost answer left on the server (the
// quick sale's lines found by their identities, a close-out, a register
// closed, a receipt queued, an NFC-e broken off) runs its unit itself and
// keeps its doubt here all the same:
//   try {
//       ... statements, commit ...
//   } catch (const std::exception& e) {
//       if (const auto perda = gravacao_.Falhou(dm_.transacao, e)) ... tell *perda ...
//   }
// and before it writes again asks what the server holds of the unit in
// doubt (Gravada, Pergunta), and calls Resolvida once that is settled.
// Screens keep their doubt only here (TRespostaPerdida is this class's own
// part).
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "platform/Exception.h"
#include "pos/core/uRespostaPerdida.h"

class TDbRecordSet;
class TDbTransaction;

// What the user reads of a save: stored although its answer was lost; asked
// later and not stored; and, after the loss, what was not done when the
// connection broke before the commit.
struct TGravacaoDe {
    std::string Gravada;
    std::string NaoGravada;
    std::string NadaFeito;

    // A record's save, told by what it is ("A entrada de R$ 50,00", "O
    // produto", with the gender of its noun) and what stays for the user
    // when nothing was stored.
    static TGravacaoDe Registro(const std::string& oQue, bool feminino,
                                const std::string& mantido = "O que foi digitado continua na tela; grave de novo.");
    // The save so described to `transacao`, for its commit's answer lost
    // (what the layer tells, also once the screen is gone).
    void Descreve(TDbTransaction& transacao) const;
};

// A save whose connection was lost: its message says what became of it.
class EGravacaoPerdida : public Exception {
public:
    using Exception::Exception;
};

enum class TGravacao {
    Gravada,          // stored now
    JaEstavaGravada,  // the save before, left in doubt, was found stored: nothing written now
};

class TGravacaoUnica {
public:
    // While the save before is in doubt, the server is asked for it: stored,
    // the user is told so (as that save was described) and true returned; a
    // connection lost again raises, still in doubt. False when not in doubt
    // or not stored (the doubt is over).
    bool JaGravada();
    // The same before the save `proxima`; when the save in doubt was another
    // one and was not stored, the user is told that first.
    bool JaGravada(const TGravacaoDe& proxima);
    // The save before, when in doubt, is asked about first (JaGravada):
    // stored, `grava` does not run and JaEstavaGravada is returned.
    // Otherwise `grava` runs (it ends with Confirma or Posta); stored
    // although its answer was lost, the user is told so. A lost answer
    // raises EGravacaoPerdida with what the user is told (nothing stored, or
    // in doubt until the next save); any other failure passes on. Either way
    // what `grava` did on `transacao` is undone.
    TGravacao Grava(TDbTransaction& transacao, TGravacaoDe de, const std::function<void()>& grava);
    // Grava of work that may find nothing to save: `trabalho` runs the
    // statements and says whether there was something; then it is committed
    // (Confirma), or undone. Whether it was saved now.
    bool GravaSeHouver(TDbTransaction& transacao, TGravacaoDe de, const std::function<bool()>& trabalho);
    // The commit (retaining) of the save, described for a lost answer.
    void Confirma(TDbTransaction& transacao) const;
    // The save described to `transacao` for a lost answer, when its commit
    // is made elsewhere (a record set's own AfterPost).
    void Descreve(TDbTransaction& transacao) const;
    // Posts `dados` with the commit (Confirma) in its AfterPost, after the
    // one it has and `depois`: a commit that fails leaves the record in
    // editing as typed.
    void Posta(TDbRecordSet& dados, TDbTransaction& transacao, const std::function<void()>& depois = {}) const;
    // What was typed is given up: a save in doubt is told by the handler
    // guard once the server answers.
    void Solta() { resposta_.Solta(); }

    // A unit the screen runs itself. It failed with `e`: what it left in
    // `transacao` is undone, and a commit in doubt leaves it in doubt. The
    // loss as the user is told it; nothing for another failure, which stored
    // nothing (TRespostaPerdida::Falhou).
    std::optional<std::string> Falhou(TDbTransaction& transacao, const std::exception& e) {
        return resposta_.Falhou(transacao, e);
    }
    bool EmDuvida() const { return resposta_.EmDuvida(); }
    // While in doubt, whether the server holds the unit, nobody told; the
    // doubt is settled by the answer, and a connection lost again raises
    // with the unit still in doubt. False when not in doubt.
    bool Gravada() { return resposta_.Gravada(); }
    // What the server holds of the unit in doubt, as `pergunta` reads it;
    // T() when not in doubt.
    template <class T>
    T Pergunta(const std::function<T()>& pergunta) const {
        return resposta_.Pergunta(pergunta);
    }
    // The unit is settled: done, found stored, or given up.
    void Resolvida() { resposta_.Resolvida(); }

private:
    TRespostaPerdida resposta_;
    TGravacaoDe de_;
};
