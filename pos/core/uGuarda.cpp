#include "pos/core/uGuarda.h"

#include "platform/Exception.h"
#include "platform/ui/Dialogs.h"
#include "pos/core/udm.h"

void ExecutaComGuarda(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const Exception& e) {
        if (DM) {
            try {
                DM->transacao.RollbackRetaining();
            } catch (const Exception&) {
                // the handler's own error is the one the user needs to see
            }
        }
        Dialogs().ShowTyped(MessageType::Error, e.Message());
    }
}
