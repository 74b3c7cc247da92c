#pragma once
// A unit of work (a sale's lines, a close-out, a register's closing) whose
// commit got no answer: the connection broke, perhaps after the server had
// committed it. Only the server knows; until it is asked what it holds of
// the unit (by the unit's own identity), the unit is in doubt: done again
// blindly it would be stored twice, given up it would leave what the server
// stored taken for lost. Every unit that may lose its answer keeps one of
// these.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

class TDbTransaction;

class TRespostaPerdida {
public:
    // The unit's attempt failed with `e`: what it left in `transacao` is
    // undone, and a lost connection leaves the unit in doubt. The loss as
    // the cashier is told it (with its reason); nothing for another failure,
    // which stored nothing and leaves the doubt as it was.
    std::optional<std::string> Falhou(TDbTransaction& transacao, const std::exception& e);
    bool EmDuvida() const { return emDuvida_; }
    // What the server holds of the unit, as `pergunta` reads it, while the
    // unit is in doubt; T() when it is not (nothing of it can be stored). A
    // connection lost again passes on, and the unit stays in doubt.
    template <class T>
    T Pergunta(const std::function<T()>& pergunta) const {
        return emDuvida_ ? pergunta() : T();
    }
    // The unit is settled: done, found stored, or given up.
    void Resolvida() { emDuvida_ = false; }

private:
    bool emDuvida_ = false;
};
