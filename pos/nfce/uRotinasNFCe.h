#pragma once
// The small routines of the NFC-e issue: the next number and batch, a
// product's fiscal data, a line's share of the order discount, a line's
// approximate tax and the NFC-e payment code of an order (the callers ask
// for card brand and authorisation when it is a card code). They run on the
// transaction given.
#include <string>

#include "platform/Currency.h"

class TDbTransaction;

// What ProximaNFCe draws.
struct TNumeroNFCe {
    int Numero = 0;    // the new NFC-e number
    int Lote = 0;      // the new batch number
    int Serie = 0;
    int Ambiente = 0;  // 1 production, 2 homologation
};

// Advances the settings row's last number and last batch by one in a single
// update that returns the new values, and commits (commit-retaining) at once:
// the row is locked from the update to the commit, so two terminals never
// draw the same number: one that meets another terminal's draw waits for
// its commit and draws again.
TNumeroNFCe ProximaNFCe(TDbTransaction& transacao);

// The fields of a product that go into an NFC-e item.
struct TDadosFiscaisProduto {
    std::string Barras;  // the barcode, or "SEM GTIN" when shorter than 13 characters
    std::string NCM;     // 8 digits, zeros on the left ("00000000" when none)
    std::string CEST;
    std::string CFOP;
    std::string CSOSN;
    std::string Nome;
    std::string Und;
};

TDadosFiscaisProduto DadosFiscaisProduto(TDbTransaction& transacao, int produto);

// The share of the order's discount that falls on `valor` of the order:
// valor x (desconto / apagar), not rounded. An order with nothing to pay
// (apagar 0) cannot share its discount: it raises.
double ParteDoDesconto(int pedido, double valor, double desconto, double apagar);

// The share of the order's discount that falls on the line `item`:
// ParteDoDesconto of its ptotal; 0 when the line is not of the order.
double DescontoItem(TDbTransaction& transacao, int pedido, int item);

// The approximate federal tax of `valor` of the product, at its ipfederal
// rate (percent), rounded to cents; 0 when the product does not exist.
Currency ImpostoAproximado(TDbTransaction& transacao, int produto, Currency valor);

// The NFC-e payment code of the order: -1 without payments; the code of the
// first payment paid by card (2 credit, 3 debit) when there is one;
// otherwise the first payment's code (an empty code reads 0).
int FormaPagtoNFCe(TDbTransaction& transacao, int pedido);

// The codes that ask for card brand and authorisation.
inline bool FormaCartao(int forma) { return forma == 2 || forma == 3; }
