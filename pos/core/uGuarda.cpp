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

// The message of a break: with the reason it lasts, learnt by connecting
// again at once when the failure did not tell it (a statement that broke).
std::string AvisoDePerda(const EDbConnectionLost& e) {
    if (!e.Reason.empty() || !DM) return e.Message();
    try {
        DM->Banco.Connect();
    } catch (const EDbConnectionLost& motivo) {
        return motivo.Message();
    } catch (const Exception&) {
        // told as the break itself
    }
    return e.Message();
}

void Executa(const std::function<void()>& acao, bool insistir) {
    try {
        acao();
    } catch (const EDbConnectionLost& e) {
        Desfaz();
        const bool primeiro = !DM || DM->PrimeiroAvisoDePerda();
        if (insistir || primeiro) Dialogs().ShowTyped(MessageType::Error, AvisoDePerda(e));
    } catch (const Exception& e) {
        Desfaz();
        Dialogs().ShowTyped(MessageType::Error, e.Message());
    }
}

} // namespace

void ExecutaComGuarda(const std::function<void()>& acao) { Executa(acao, true); }

void ExecutaSemInsistir(const std::function<void()>& acao) { Executa(acao, false); }
