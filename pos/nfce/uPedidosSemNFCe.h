#pragma once
// The orders of a register that were paid with a form that issues an NFC-e
// and have no NFC-e row at all (neither issued, nor waiting for an answer,
// nor kept to be sent later): the terminal went away between the payment's
// commit and the issue (switched off, killed, its power cut), or the issue
// failed before a number was drawn. The cashier told of them issues their
// NFC-e there and then, or later from the register's consultation ("Gerar
// NFCe").
#include <functional>
#include <string>
#include <vector>

#include "platform/Currency.h"

class QDialog;
class TDbTransaction;

struct TPedidoSemNFCe {
    int Pedido = 0;
    int Comanda = 0;
    Currency Valor;
    Currency Desconto;
    std::string Hora;  // "14:02"
};

std::vector<TPedidoSemNFCe> PedidosSemNFCe(TDbTransaction& transacao, int caixa);

// What the cashier is told of them, in Portuguese, asking whether to issue
// them now; empty when there are none.
std::string AvisoPedidosSemNFCe(const std::vector<TPedidoSemNFCe>& pedidos);

// The NFC-e of each order, one after the other, as the close-out issues it
// (EmitirNFCeDoPedido: the data dialog, naming the order, shown by
// `exibeModal`, then the issue; each failure told by the issue itself,
// naming the order, the next order asked still). An order issued meanwhile
// on another terminal is told, not issued. Once the authority leaves one
// unanswered (sent, waiting 'R'), the others are not asked: the cashier is
// told which are left, still without their NFC-e.
void EmiteNFCeDosPedidos(const std::vector<TPedidoSemNFCe>& pedidos, const std::function<void(QDialog&)>& exibeModal);
