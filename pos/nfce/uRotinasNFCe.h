#pragma once
// The small routines of the NFC-e issue: the next number and batch, a
// product's fiscal data, the items' shares of the order discount, a line's
// approximate tax, how each payment enters the document and the NFC-e
// payment code of an order (the callers ask for card brand and
// authorisation when it is a card code). They run on the
// transaction given.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Currency.h"

class TDbTransaction;

// What ProximaNFCe draws.
struct TNumeroNFCe {
    int Numero = 0;    // the new NFC-e number
    int Lote = 0;      // the new batch number
    int Serie = 0;
    int Ambiente = 0;  // 1 production, 2 homologation
};

// "NFC-e nº 42 (série 2) do pedido 1357": an NFC-e as the cashier knows it.
std::string NomeDaNFCe(int numero, int serie, int pedido);

// Advances the settings row's last number and last batch by one in a single
// update that returns the new values, and commits (commit-retaining) at once:
// the row is locked from the update to the commit, so two terminals never
// draw the same number: one that meets another terminal's draw waits for
// its commit and draws again. A draw held longer (a terminal that went away
// in the middle of its own, until the server drops its connection) is waited
// for EsperaMaximaNumeracao at most, telling `aguardando` meanwhile, every
// few seconds, who holds it (in Portuguese, the terminal by its address);
// then it is refused with that. A holder that ended (committed or undid its
// draw) leaves the row free: it is drawn again at once, even at the bound.
// `transacao`, when not active, waits on locks a few seconds at a time.
// `relogio` reads the time the bound is measured on (steady_clock by default).
inline constexpr int EsperaMaximaNumeracao = 120;  // seconds
TNumeroNFCe ProximaNFCe(TDbTransaction& transacao,
                        const std::function<void(const std::string&)>& aguardando = {},
                        const std::function<std::chrono::steady_clock::time_point()>& relogio = {});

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

// The order's discount shared over the values of its items, in whole cents:
// each share lies between 0 and its item's value (both taken in cents), the
// shares add up exactly to the discount, and the cents left by the
// proportional parts go one each to the largest remainders (the first item
// on a tie). A negative discount, or one above the sum of the values,
// raises.
std::vector<Currency> RateiaDesconto(Currency desconto, const std::vector<Currency>& valores);

// The approximate federal tax of `valor` of the product, at its ipfederal
// rate (percent), rounded to cents; 0 when the product does not exist.
Currency ImpostoAproximado(TDbTransaction& transacao, int produto, Currency valor);

// The NFC-e payment code of the order: -1 without payments; the code of the
// first payment paid by card (2 credit, 3 debit) when there is one;
// otherwise the first payment's code (an empty code reads 0).
int FormaPagtoNFCe(TDbTransaction& transacao, int pedido);

// How a payment of the order enters the NFC-e: its code (the ordinal of the
// payment-form enumeration, as fpag_nfce holds it) and, for "Outros", the
// description the document carries.
struct TFormaNFCe {
    std::string Codigo;
    std::string Descricao;
};

// Every payment enters, so that the payments less the change make the
// document's total: loyalty points (pagcaixa form 0) as "Programa de
// Fidelidade"; a form without a code (empty or "90") as "Outros" with the
// form's description. A discount form (formapagto.tipo 1) is already the
// order's discount: nothing.
std::optional<TFormaNFCe> FormaDoPagamento(int forma, int tipo, const std::string& fpagNFCe,
                                           const std::string& descricao);

// A card payment of the order, for the card data the cashier types.
struct TPagamentoCartao {
    std::string Descricao;  // the payment form's
    Currency Valor;
};

// The order's card payments (code 2 or 3), in the order their NFC-e
// payments are written.
std::vector<TPagamentoCartao> PagamentosCartao(TDbTransaction& transacao, int pedido);

// The codes that ask for card brand and authorisation.
inline bool FormaCartao(int forma) { return forma == 2 || forma == 3; }
