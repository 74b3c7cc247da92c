#pragma once
// What a fiscal code lookup picked: the values for the fields of the record
// being edited (a product or a tax profile, whose fiscal columns share their
// names), in the order they are written. The caller applies it to its own
// record.
#include <string>
#include <utility>
#include <vector>

#include "platform/db/DbValue.h"

class TDbRecordSet;

class TEscolhaFiscal {
public:
    // Copies the field `origem` of the current record of `dados` as the
    // value of `destino`.
    void Copia(TDbRecordSet& dados, const std::string& origem, const std::string& destino);

    // Writes every value into the current record of `destino`, which must be
    // in editing or inserting (the data layer refuses otherwise).
    void Aplica(TDbRecordSet& destino) const;

    // The value kept for a field (null when none).
    TDbValue Valor(const std::string& destino) const;
    const std::vector<std::pair<std::string, TDbValue>>& Campos() const { return campos_; }

private:
    std::vector<std::pair<std::string, TDbValue>> campos_;
};
