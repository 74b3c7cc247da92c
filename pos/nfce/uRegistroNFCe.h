#pragma once
// The NFC-e rows of a closed order, written on the shared transaction and
// committed before anything is sent, so that an NFC-e the authority
// authorises always has its rows: NFCE with status 'R' (number and batch
// drawn by ProximaNFCe, a random numeric code), one nfce_itens row per line
// of the order with its fiscal data, discount share and approximate tax,
// one more item for the service charge and couvert together, and one
// NFCE_PAGCAIXA row per payment (FormaDoPagamento), so that the payments
// less the change make the document's total, each card payment with the
// card data typed for it. Rows written to be sent later are written 'O'
// with their number kept (ADIADA): no resolution of pending rows takes them.
// A new row has sent no document: no earlier key (NFCE_ANTERIORES) stays
// under its code.
// One NFC-e per order whatever two terminals do: the order's row (pedido) is
// locked first, before anything of the order is read, and held until the
// rows are committed; under it the order must still exist and have no NFC-e
// row at all. The deletion of a sale takes the same lock first, so it waits
// for an issue under way and then finds its row, and an issue that waited
// for a deletion finds the order gone.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Currency.h"
#include "platform/db/DbQuery.h"
#include "pos/nfce/uModeloNFCe.h"
#include "pos/nfce/uRotinasNFCe.h"

// The NFCE row written.
struct TNFCeGravada {
    int Codigo = 0;
    TNumeroNFCe Numero;
    int Id = 0;  // the numeric code drawn
};

class TRegistroNFCe {
public:
    // The order, the buyer's CPF or CNPJ and name, the order's discount
    // as the caller holds it (the items' shares add up to it) and the card
    // data of its card payments, in the order of its payments.
    TRegistroNFCe(int pedido, std::string cpf, std::string nome, Currency desconto, TCartaoNFCe cartoes = {});

    // The rows are to be sent later: written 'O' with their number kept.
    TRegistroNFCe& ParaEnviarDepois();
    // Told, while the number draw waits on another terminal's, who holds it
    // (ProximaNFCe).
    TRegistroNFCe& AvisandoEspera(std::function<void(const std::string&)> aguardando);

    // Writes and commits the rows. An order that no longer exists, or that
    // has an NFC-e row already (whatever its status), is refused with the
    // reason, the NFC-e named and the cashier sent to the NFC-e screen
    // (nothing drawn, nothing written). A failure rolls back (retaining)
    // what was written and is raised again; the number drawn stays spent.
    // `antesDeGravar`, when given, runs with the row's code once it is drawn
    // and before anything is written (the issue takes the row's ownership
    // there); what it raises stops the writing.
    TNFCeGravada Grava(const std::function<void(int codigo)>& antesDeGravar = {});
    // The row as far as it was drawn (its code, then its number), also
    // after Grava failed.
    const TNFCeGravada& Gravada() const { return nfce_; }

private:
    void TravaPedido();
    void LePedido();
    void LeLinhas();
    void EsqueceAnteriores();
    void GravaItens();
    void GravaItem(int nitem, int produto, const TDadosFiscaisProduto& dados, const TDbValue& qtd, Currency punit,
                   Currency ptotal, Currency vdesc, Currency tributos);
    void GravaTaxas();
    void GravaPagamentos();
    void GravaNFCe();
    // An order line as the NFC-e item takes it.
    struct TLinha {
        int Produto = 0;
        TDbValue Quantidade;
        Currency Unitario;  // with the line's addition and discount
        Currency Total;
    };

    int pedido_;
    std::string cpf_;
    std::string nome_;
    Currency desconto_;
    TCartaoNFCe cartoes_;
    bool depois_ = false;       // to be sent later
    std::function<void(const std::string&)> aguardando_;

    bool temTaxas_ = false;     // the order has a service charge or a couvert
    Currency taxas_;            // the two together

    TDbQuery qpedido_;
    TDbQuery qinsere_;
    TNFCeGravada nfce_;
    int itens_ = 0;             // items written
    std::vector<TLinha> linhas_;
    std::vector<Currency> partes_;  // discount share of each item, the fees' last
    Currency somaTributos_;     // approximate tax of the order lines
    Currency pago_;             // payments that entered the NFC-e
};
