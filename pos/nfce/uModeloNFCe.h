#pragma once
// An NFC-e written in the rows (NFCE, nfce_itens, NFCE_PAGCAIXA) filled
// field by field into a document of the fiscal model, with the company
// from the settings row: identification, issuer, buyer, items (with the
// simplified regime's CSOSN when the company's CRT is 1), totals, payments
// (each card payment with the brand and authorisation kept in its row),
// change and the additional information. What is not filled keeps the
// model's defaults and those the document list gives.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fiscal/codes/FiscCodigosNFe.h"
#include "platform/DateTime.h"

class TDbRecordSet;
class TNFe;

// The card data the cashier typed for one card payment.
struct TCartaoPagamento {
    std::optional<int> Bandeira;  // card_bandeira.codigo: the card-brand ordinal
    std::string Autorizacao;
};
// One per card payment of the order, in the order of its payments.
using TCartaoNFCe = std::vector<TCartaoPagamento>;

class TModeloNFCe {
public:
    explicit TModeloNFCe(int nfce);

    // Reads the rows and the settings row and fills `nfe`; a row that is
    // missing or a value that does not convert raises.
    void Preenche(TNFe& nfe);

    // The time of the issuer's state (its UF given) now, which dates each
    // document filled and so its key's month: the state's clock, as the
    // fiscal component's time-zone settings read it.
    static std::function<TDateTime(const std::string& uf)> Agora;

private:
    void Identificacao(TNFe& nfe, TDbRecordSet& nota, TDbRecordSet& config) const;
    void Emitente(TNFe& nfe, TDbRecordSet& config) const;
    void Destinatario(TNFe& nfe, TDbRecordSet& nota) const;
    void Itens(TNFe& nfe, bool simples) const;
    void Totais(TNFe& nfe, TDbRecordSet& nota) const;
    void Pagamentos(TNFe& nfe, TDbRecordSet& nota) const;
    void Adicionais(TNFe& nfe, TDbRecordSet& config) const;
    TBandeiraCartao Bandeira(TDbRecordSet& pagamento) const;

    int nfce_;
};
