#pragma once
// A unit of work (a sale's lines, a close-out, a supply, a receipt queued)
// whose commit got no answer and whose server could not be asked at once
// whether it stored it (the database layer raises EDbCommitInDoubt; when
// the server answers at once the commit returns, or EDbNotStored says
// nothing was stored). Until the server is asked again the unit is in
// doubt: done again blindly it would be stored twice, given up it would
// leave what the server stored taken for lost. The screen that keeps one of
// these holds the unit meanwhile and settles it at its next save; a unit
// given up unsettled (the screen closed) is told by the handler guard once
// the server answers, even after a restart.
// This is the part of TGravacaoUnica that keeps the doubt: screens hold a
// TGravacaoUnica, never this.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

class TDbConnection;
class TDbTransaction;

class TRespostaPerdida {
public:
    TRespostaPerdida() = default;
    ~TRespostaPerdida();
    TRespostaPerdida(const TRespostaPerdida&) = delete;
    TRespostaPerdida& operator=(const TRespostaPerdida&) = delete;

    // The unit's attempt failed with `e`: what it left in `transacao` is
    // undone, and a commit in doubt leaves the unit in doubt. The loss as
    // the user is told it (with its reason, or saying nothing was stored);
    // nothing for another failure, which stored nothing. Neither changes a
    // doubt left by an earlier attempt.
    std::optional<std::string> Falhou(TDbTransaction& transacao, const std::exception& e);
    bool EmDuvida() const { return banco_ != nullptr; }
    // While in doubt, whether the server holds the unit, asked for its
    // identity; the doubt is settled by the answer. A connection lost again
    // raises and the unit stays in doubt. False when not in doubt.
    bool Gravada();
    // What the server holds of the unit, as `pergunta` reads it, while the
    // unit is in doubt; T() when it is not (nothing of it can be stored). A
    // connection lost again passes on, and the unit stays in doubt.
    template <class T>
    T Pergunta(const std::function<T()>& pergunta) const {
        return EmDuvida() ? pergunta() : T();
    }
    // The unit is settled: done, found stored, or given up.
    void Resolvida();
    // The screen gives the unit up unsettled (what was typed is dropped):
    // still in doubt, it is told by the handler guard once the server
    // answers. The destructor does the same.
    void Solta();

private:
    TDbConnection* banco_ = nullptr;  // of the unit in doubt
    std::string identidade_;
};
