#pragma once
// A sale's receipt queued for the print server (a prefechamento row), whose
// commit's answer may be lost. A request left in doubt (the server out of
// reach) is asked about at the next request: a receipt found queued is not
// queued again, and the cashier is told.
#include <exception>
#include <optional>
#include <string>

#include "pos/core/uGravacaoUnica.h"

class TDbTransaction;

class TComprovanteNaFila {
public:
    // Whether the receipt of `venda` is in the queue by the request before,
    // whose answer was lost (the cashier is told so); the server is asked
    // only then. A connection lost again raises, the doubt kept.
    bool JaNaFila(int venda);
    // The request for the receipt of `venda` is being written in
    // `transacao`: what the cashier is told if its answer is lost.
    void Envia(TDbTransaction& transacao, int venda);
    // The request failed with `e`, and is undone: as TGravacaoUnica::Falhou.
    std::optional<std::string> Falhou(TDbTransaction& transacao, const std::exception& e) {
        return envio_.Falhou(transacao, e);
    }

private:
    TGravacaoUnica envio_;
    int venda_ = 0;  // of the request sent last
};
