/*
 * Holds one save of a screen whose commit answer may be lost. Grava first settles a save left in
 * doubt through JaGravada, then runs the caller's work. That work ends with Confirma or Posta, so
 * the commit carries de_'s texts. A lost connection becomes EGravacaoPerdida through
 * TRespostaPerdida. de_ describes the latest save and stays as the description of the one in doubt
 * until the next Grava replaces it.
 */
#include "pos/core/uGravacaoUnica.h"

#include "platform/db/DbRecordSet.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"
#include "platform/ui/Dialogs.h"

TGravacaoDe TGravacaoDe::Registro(const std::string& oQue, bool feminino, const std::string& mantido) {
    const char* const genero = feminino ? "a" : "o";
    // Example: oQue "A entrada" with feminino true gives "A entrada foi gravada (a conexão caiu
    // depois da gravação)." and "A entrada não foi gravada: a conexão caiu antes de o servidor
    // gravá-la. " followed by mantido.
    return {oQue + " foi gravad" + genero + " (a conexão caiu depois da gravação).",
            oQue + " não foi gravad" + genero + ": a conexão caiu antes de o servidor gravá-l" + genero + ". " + mantido,
            "Nada foi gravado. " + mantido};
}

bool TGravacaoUnica::JaGravada() {
    if (!resposta_.Gravada()) return false;
    Dialogs().ShowMessage(de_.Gravada);
    return true;
}

bool TGravacaoUnica::JaGravada(const TGravacaoDe& proxima) {
    // This is read before JaGravada() because asking the server settles the doubt, and the notice
    // below applies only when there was one.
    const bool emDuvida = resposta_.EmDuvida();
    if (JaGravada()) return true;
    if (emDuvida && de_.Gravada != proxima.Gravada) Dialogs().ShowMessage(de_.NaoGravada);
    return false;
}

TGravacao TGravacaoUnica::Grava(TDbTransaction& transacao, TGravacaoDe de, const std::function<void()>& grava) {
    if (JaGravada(de)) return TGravacao::JaEstavaGravada;
    // de_ is replaced only after the check, so JaGravada compares against the earlier save's texts
    // and reports with them.
    de_ = std::move(de);
    try {
        grava();
    } catch (const std::exception& e) {
        const std::optional<std::string> perda = resposta_.Falhou(transacao, e);
        if (!perda) throw;
        // Broken before its commit (no answer to settle), the save stored nothing.
        const bool antes = !resposta_.EmDuvida() && !dynamic_cast<const EDbNotStored*>(&e);
        throw EGravacaoPerdida(*perda + (antes ? "\r" + de_.NadaFeito : std::string()));
    }
    if (transacao.StoredAfterLoss()) Dialogs().ShowMessage(de_.Gravada);
    return TGravacao::Gravada;
}

bool TGravacaoUnica::GravaSeHouver(TDbTransaction& transacao, TGravacaoDe de, const std::function<bool()>& trabalho) {
    bool houve = false;
    // If Grava returns JaEstavaGravada, trabalho never runs and houve stays false.
    Grava(transacao, std::move(de), [&] {
        houve = trabalho();
        if (houve)
            Confirma(transacao);
        else
            transacao.RollbackRetaining();
    });
    return houve;
}

void TGravacaoUnica::Confirma(TDbTransaction& transacao) const {
    Descreve(transacao);
    transacao.CommitRetaining();
}

void TGravacaoDe::Descreve(TDbTransaction& transacao) const { transacao.DescribeUnit(Gravada, NaoGravada); }

void TGravacaoUnica::Descreve(TDbTransaction& transacao) const { de_.Descreve(transacao); }

void TGravacaoUnica::Posta(TDbRecordSet& dados, TDbTransaction& transacao, const std::function<void()>& depois) const {
    const TDbEvent antes = dados.AfterPost;
    // The handler captures this call's locals by reference and is valid only during Post. It runs
    // the previous handler, then depois, then the commit.
    dados.AfterPost = [&, antes](TDbRecordSet& r) {
        if (antes) antes(r);
        if (depois) depois();
        Confirma(transacao);
    };
    try {
        dados.Post();
    } catch (...) {
        // The previous handler is restored before rethrowing, so no handler outlives the locals it
        // refers to.
        dados.AfterPost = antes;
        throw;
    }
    dados.AfterPost = antes;
}
