#include "pos/core/uRespostaPerdida.h"

#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"
#include "pos/core/uGuarda.h"

std::optional<std::string> TRespostaPerdida::Falhou(TDbTransaction& transacao, const std::exception& e) {
    try {
        transacao.RollbackRetaining();
    } catch (const std::exception&) {
        // the attempt's own failure is the one to tell
    }
    const auto* perda = dynamic_cast<const EDbConnectionLost*>(&e);
    if (!perda) return std::nullopt;
    emDuvida_ = true;
    return AvisoDePerda(*perda);
}
