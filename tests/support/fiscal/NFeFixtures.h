#pragma once
// Whole NF-e/NFC-e documents built through the document model, as the point
// of sale fills them: each builder fills an empty TNFe with a complete,
// consistent document (items, taxes, totals, transport, payments) in the
// homologation environment of São Paulo, issued on 10 May 2026 at 12:30.
// Shared by the writer's tests, the reader's round trip and the benchmarks.
#include <functional>
#include <string>
#include <vector>

class TNFe;

namespace nfefixtures {

// NFC-e of the simplified regime (CSOSN 102), one item, paid in cash.
void NFCeDinheiro(TNFe& nfe);
// NFC-e of the simplified regime, two items, a credit card and cash with change,
// recipient identified by CPF.
void NFCeCartaoEDinheiroComTroco(TNFe& nfe);
// NFC-e of the simplified regime: three CSOSN 102 items, one with a discount.
void NFCeCSOSN102(TNFe& nfe);
// NFC-e of the ordinary regime with a CST 00 item and a CST 60 item.
void NFCeCST00e60(TNFe& nfe);
// NFC-e of the ordinary regime whose item carries the IBS and CBS of the tax reform.
void NFCeIBSCBS(TNFe& nfe);
// NF-e (model 55) of the ordinary regime with `itens` CST 00 items (990 at most
// for a valid document), a company recipient, billing and a bank-slip payment.
void NFeItens(TNFe& nfe, int itens = 990);
// An NFC-e of the simplified regime with `itens` items, paid in cash.
void NFCeItens(TNFe& nfe, int itens);

// The QR-code text and consultation address an NFC-e carries after signing
// (layout 2, on-line), for the document's current key.
void PreencherQrCode(TNFe& nfe);

// The documents above by name, for the tests that go through all of them.
struct TDocumento {
    const char* nome;
    std::function<void(TNFe&)> preencher;
};
extern const std::vector<TDocumento> kDocumentos;

} // namespace nfefixtures
