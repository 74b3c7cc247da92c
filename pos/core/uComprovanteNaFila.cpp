/*
 * Tells the cashier about a receipt request whose commit answer was lost. Envia records the sale
 * sent and gives the transaction both possible outcomes to report, and JaNaFila, at the next
 * request, stops a resend when that request is already queued.
 */
#include "pos/core/uComprovanteNaFila.h"

#include "platform/db/DbTransaction.h"
#include "platform/ui/Dialogs.h"

namespace {

std::string DaVenda(int venda) { return "O comprovante da venda " + std::to_string(venda); }

} // namespace

bool TComprovanteNaFila::JaNaFila(int venda) {
    // A different sale, or a request that Gravada does not report as stored, means the receipt
    // still has to be queued.
    if (!envio_.Gravada() || venda != venda_) return false;
    Dialogs().ShowMessage(DaVenda(venda) + " já estava na fila de impressão (a conexão caiu depois da gravação): "
                          "não foi enviado de novo.");
    return true;
}

void TComprovanteNaFila::Envia(TDbTransaction& transacao, int venda) {
    venda_ = venda;
    transacao.DescribeUnit(DaVenda(venda) + " foi para a fila de impressão (a conexão caiu depois da gravação).",
                           DaVenda(venda) + " não foi para a fila de impressão: a conexão caiu antes de o servidor "
                                            "gravá-lo. Peça-o de novo.");
}
