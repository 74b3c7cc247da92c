#include "pos/core/uGuarda.h"

#include "platform/Exception.h"
#include "platform/db/EDatabaseError.h"
#include "platform/ui/Dialogs.h"
#include "pos/core/udm.h"

namespace {

void Desfaz() {
    if (!DM) return;
    try {
        DM->transacao.RollbackRetaining();
    } catch (const Exception&) {
        // the handler's own error is the one the user needs to see
    }
}

void Executa(const std::function<void()>& acao, bool insistir) {
    try {
        acao();
    } catch (const EDbConnectionLost& e) {
        Desfaz();
        const bool primeiro = !DM || DM->PrimeiroAvisoDePerda();
        if (insistir || primeiro) Dialogs().ShowTyped(MessageType::Error, e.Message());
    } catch (const Exception& e) {
        Desfaz();
        Dialogs().ShowTyped(MessageType::Error, e.Message());
    }
}

} // namespace

void ExecutaComGuarda(const std::function<void()>& acao) { Executa(acao, true); }

void ExecutaSemInsistir(const std::function<void()>& acao) { Executa(acao, false); }
