/*
 * Saves a record at most once when the connection can drop during the save. Grava runs the
 * caller's save, and Posta/Confirma commit inside the dataset's AfterPost, handing the transaction
 * the texts for saved and not-saved. A failure is passed to resposta_, which either lets it
 * through unchanged or turns it into EGravacaoPerdida with the loss message. When a later call
 * finds the record already saved, it only tells the user.
 */
#include "backoffice/uGravacaoUnica.h"

#include "platform/db/DbRecordSet.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"
#include "platform/ui/Dialogs.h"

std::string TGravacaoUnica::TextoGravada(const TGravacaoDe& de) {
    // Example with oQue "A venda" and feminino set: "A venda foi gravada (a conexão caiu depois da
    // gravação).".
    return de.oQue + " foi gravad" + (de.feminino ? "a" : "o") + " (a conexão caiu depois da gravação).";
}

std::string TGravacaoUnica::TextoNaoGravada(const TGravacaoDe& de) {
    const char* const genero = de.feminino ? "a" : "o";
    return de.oQue + " não foi gravad" + genero + ": a conexão caiu antes de o servidor gravá-l" + genero + ". " +
           de.mantido;
}

bool TGravacaoUnica::JaGravada() {
    if (!resposta_.Gravada()) return false;
    Dialogs().ShowMessage(TextoGravada(de_));
    return true;
}

TGravacao TGravacaoUnica::Grava(TDbTransaction& transacao, TGravacaoDe de, const std::function<void()>& grava) {
    // A second call after a save that did go through neither saves again nor runs `grava`.
    if (JaGravada()) return TGravacao::JaEstavaGravada;
    de_ = std::move(de);
    try {
        grava();
    } catch (const std::exception& e) {
        // When Falhou gives nothing back, the original exception is rethrown unchanged.
        const std::optional<std::string> perda = resposta_.Falhou(transacao, e);
        if (!perda) throw;
        // Broken before its commit (no answer to settle), the save stored nothing.
        const bool antes = !resposta_.EmDuvida() && !dynamic_cast<const EDbNotStored*>(&e);
        throw EGravacaoPerdida(*perda + (antes ? "\rNada foi gravado. " + de_.mantido : std::string()));
    }
    // The transaction reports that the data was stored even though the connection was lost, so the
    // user is told that the save went through.
    if (transacao.StoredAfterLoss()) Dialogs().ShowMessage(TextoGravada(de_));
    return TGravacao::Gravada;
}

void TGravacaoUnica::Confirma(TDbTransaction& transacao) const {
    // The two texts are handed to the transaction before the commit, so they are available for
    // whichever outcome the loss turns out to have.
    transacao.DescribeUnit(TextoGravada(de_), TextoNaoGravada(de_));
    transacao.CommitRetaining();
}

void TGravacaoUnica::Posta(TDbRecordSet& dados, TDbTransaction& transacao, const std::function<void()>& depois) const {
    const TDbEvent antes = dados.AfterPost;
    // The original handler runs first, then `depois`, then the commit. The lambda captures
    // `dados`, `transacao` and `depois` by reference, so it is valid only during this call.
    dados.AfterPost = [&, antes](TDbRecordSet& r) {
        if (antes) antes(r);
        if (depois) depois();
        Confirma(transacao);
    };
    try {
        dados.Post();
    } catch (...) {
        // The original handler is put back both on failure and on success, so the wrapper never
        // remains attached to the dataset.
        dados.AfterPost = antes;
        throw;
    }
    dados.AfterPost = antes;
}
