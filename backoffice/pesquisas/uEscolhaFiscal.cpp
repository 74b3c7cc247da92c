/*
 * Collects picked values as field-value pairs in the order copied; Aplica writes them into a
 * record and Valor finds one by field name.
 */
#include "backoffice/pesquisas/uEscolhaFiscal.h"

#include "platform/db/DbRecordSet.h"

void TEscolhaFiscal::Copia(TDbRecordSet& dados, const std::string& origem, const std::string& destino) {
    campos_.emplace_back(destino, dados.FieldByName(origem).Value());
}

void TEscolhaFiscal::Aplica(TDbRecordSet& destino) const {
    for (const auto& [campo, valor] : campos_) destino.FieldByName(campo).SetValue(valor);
}

// If a field was copied twice, the first pair is returned here, while Aplica writes both and the
// last one stays.
TDbValue TEscolhaFiscal::Valor(const std::string& destino) const {
    for (const auto& [campo, valor] : campos_)
        if (campo == destino) return valor;
    return TDbValue();
}
