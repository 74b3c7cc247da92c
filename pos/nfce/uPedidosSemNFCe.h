#pragma once
// The orders of a register that were paid with a form that issues an NFC-e
// and have no NFC-e row at all (neither issued, nor waiting for an answer,
// nor kept to be sent later): the terminal went away between the payment's
// commit and the issue (switched off, killed, its power cut), or the issue
// failed before a number was drawn. Their NFC-e is issued from the
// register's consultation ("Gerar NFCe").
#include <string>
#include <vector>

#include "platform/Currency.h"

class TDbTransaction;

struct TPedidoSemNFCe {
    int Pedido = 0;
    int Comanda = 0;
    Currency Valor;
    std::string Hora;  // "14:02"
};

std::vector<TPedidoSemNFCe> PedidosSemNFCe(TDbTransaction& transacao, int caixa);

// What the cashier is told of them, in Portuguese; empty when there are none.
std::string AvisoPedidosSemNFCe(const std::vector<TPedidoSemNFCe>& pedidos);
