#pragma once
// The NFC-e of a closed order, issued at once: the fiscal component
// configured from the settings row, the rows written and committed with
// status 'R', the document filled from them, generated, signed and
// validated, its access key and signed XML kept (committed) before sending,
// and the synchronous answer stored. An authorised NFC-e is never lost:
// - an authorisation (100 or 150) is stored in its own commit: status 'A',
//   key, protocol, receipt number, XML file and PDF path, and the receipt
//   queued for the print-server program (nfce_impressao);
// - a definite rejection deletes the rows, so that the order can be issued
//   again, and shows "Erro: " with the authority's reason;
// - no answer (time-out, a cut connection, an answer that cannot be read,
//   or "duplicidade" of this very key) leaves the rows 'R': the protocol
//   query of ConsultaNFCePendentes resolves them later.
// Keyboard and mouse stay locked while it runs.
#include <functional>
#include <string>

#include "platform/Currency.h"
#include "pos/nfce/uModeloNFCe.h"

// The order's NFC-e; true when it was issued or left for the protocol
// query, false (after its message) when the order does not exist or the
// issue failed. Without `emitirAgora` the rows are only written and
// committed with status 'R' (nothing is configured or sent); without
// `enfileirarCupom` an authorisation queues no paper receipt.
bool EmitirNFCe(int pedido, const std::string& cpf, const std::string& nome, Currency desconto,
                const TCartaoNFCe& cartao, bool emitirAgora = true, bool enfileirarCupom = true);

// The NFC-e rows left 'R' by an issue that got no answer: each one sent
// (its key kept) is asked to the authority; an authorisation is stored as
// above, a key the authority does not know is deleted with its rows, and
// without an answer the row waits for the next query. Rows never sent are
// deleted. Failures are not shown: the rows simply wait.
void ConsultaNFCePendentes();

class QDialog;

// The NFC-e of an order from the close-out or the cash-register
// consultation: the buyer's data asked in TfseleDadosNFCe (card data for a
// card payment), shown modally by `exibeModal`, and the issue; `confere`,
// when given, runs once the data are confirmed and stops the issue with
// false (after saying why). False when cancelled, stopped or failed.
bool EmitirNFCeDoPedido(int pedido, Currency desconto, const std::function<void(QDialog&)>& exibeModal,
                        const std::function<bool()>& confere = {});
