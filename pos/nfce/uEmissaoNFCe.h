#pragma once
// The NFC-e of a closed order, issued at once: the fiscal component
// configured from the settings row, the rows written and committed with
// status 'R', the document filled from them, generated, signed and
// validated, its access key and signed XML kept (committed) before sending,
// and the synchronous answer stored. An authorised NFC-e is never lost:
// - an authorisation (100 or 150) is stored in one commit of its own:
//   status 'A', key, protocol, receipt number, XML file and PDF path, with
//   the receipt queued for the print-server program (nfce_impressao);
// - a definite rejection deletes the rows, so that the order can be issued
//   again, and shows the authority's reason in an error box and, when the
//   time of its answer shows this terminal's clock more than five minutes
//   off the authority's, by how many minutes when that can be so, else that
//   the answer was dated oddly (TRelogioAutoridade; a document dated off by
//   more than that is refused);
// - a request that never left the terminal (the authority's name not
//   resolved, its server not reached) deletes them too;
// - no answer (time-out, a cut connection, an answer that cannot be read,
//   or "duplicidade" of this very key) leaves the rows 'R' with the reason:
//   the protocol query of ConsultaNFCePendente resolves them later.
// The issue owns its NFCE row (TDonoNFCe) from before its first commit to
// its answer, so no other terminal's resolution takes it for a dead one;
// before sending, the row is checked to be still there, 'R', with the key
// sent, and an authorisation that finds no waiting row is an error.
// Keyboard and mouse stay locked while it runs.
// The issue is in uEmissaoNFCe.cpp; the protocol query in
// emissao/uPendentesNFCe.cpp, the sending again in emissao/uReenvioNFCe.cpp,
// and the steps they share (the rows, the document, the authority's
// answers) in emissao/uPassosNFCe.
#include <functional>
#include <optional>
#include <string>

#include "platform/Currency.h"
#include "pos/nfce/uModeloNFCe.h"

// The order's NFC-e; true when it was issued or left for the protocol
// query, false (after its message) when the order does not exist (any
// more), already has an NFC-e row (named, whatever its status; another
// terminal may have issued it meanwhile) or the issue failed: one NFC-e per
// order, the order's row locked from before it is read to the commit of the
// new rows (TRegistroNFCe). Nothing is drawn or written while the certificate, the
// schema folder or the CSC are missing (a message says what to fix and
// where). When the authority answered, one row left 'R' by an earlier issue
// is asked afterwards (ConsultaNFCePendente) and one row written to be sent
// later is sent (as ReenviaNFCe sends it, what kept it from authorisation
// told to the cashier). Without `emitirAgora` the rows, with the card data,
// are only written and committed to be sent later: status 'O', number kept
// (ADIADA), no key; nothing is configured or sent. Without
// `enfileirarCupom` an authorisation queues no paper receipt.
bool EmitirNFCe(int pedido, const std::string& cpf, const std::string& nome, Currency desconto,
                const TCartaoNFCe& cartao, bool emitirAgora = true, bool enfileirarCupom = true);

// The NFC-e rows left 'R' by an issue that got no answer, on the database
// server's clock older than five minutes and not owned by another terminal
// (TDonoNFCe): each is asked to the authority by the key stored in it, and
// a row sent again by each key it sent before too (NFCE_ANTERIORES); an
// authorisation is stored as above (the authorised XML rebuilt from the
// signed document kept in its file, the row dated as that document; one
// that the authority had said it did not know yet is told to the cashier).
// A row whose every key the authority does not know is deleted with its
// rows once they are unknown for good: asked more than ten minutes after
// its send, on the database server's clock (CRIADO, written with the key
// just before the send; every terminal reads the same clock, so the one
// that resolves the row need not be the one that sent it). The authority
// refuses an NFC-e whose emission time is more than five minutes off its
// clock when it receives it; five more minutes cover that processing. No
// answer's dhRecbto decides it, nor the issuing terminal's clock: an answer
// dated a day or an hour off, or a terminal hours ahead, deletes nothing
// sooner and holds nothing longer. Until then the row waits, its message
// saying until when the authority may still register it (the minutes left
// on the server's clock, from this terminal's clock in the issuer's state
// time) and not to issue another NFC-e for the order, with what the
// answer tells of this terminal's clock when it is more than five minutes
// off the authority's (by how much, when that can be so, else that the
// answer was dated oddly: TRelogioAutoridade), and marked (NAO_REGISTRADA) so that a late authorisation
// is told to the cashier whatever message the row takes meanwhile. Without
// an answer the row waits with the reason and the time of the query (a row
// waiting for more than a day is also told to the cashier, with its
// emission in the issuer's state time). Rows never sent are deleted. A row
// sent again (ADIADA) is never deleted: where a counter's row would go, it
// goes back 'O' (its number kept, one authorisation at most for all its
// keys).
// ConsultaNFCePendente asks the one asked least recently (true when it
// asked one); ConsultaNFCePendentes asks every one once.
bool ConsultaNFCePendente();
void ConsultaNFCePendentes();

// One row left 'R' asked to the authority now, as ConsultaNFCePendente asks
// them (the fiscal component configured first; a failure raises): false
// when another terminal owns it or it is no longer 'R'.
bool ResolveNFCePendente(int codigo);

// Sends an off-line row ('O') with the row's batch number, the row owned
// by this terminal meanwhile (another terminal's work on it raises). Its
// document is built from its rows with the time of this send (checked as an
// issue's, signed, validated, its key, file, date and time kept; a failure
// there leaves the row as it was and raises): a row written to be sent
// later has none yet, and a row sent before and not authorised then first
// has every key it sent asked to the authority: one authorised, that is
// stored with its own document; all unknown, the document is built anew
// under a new key (same number, a new numeric code), the one it held kept
// among its earlier ones, and its file never written over; any other
// answer, or none, raises with the row as it was. The row is committed 'R'
// (its age reset, its number kept: ADIADA) before sending, so a lost answer
// is resolved by the protocol query like the counter's; an authorisation
// (100 or 150) is stored in its own commit with the receipt queued; a
// duplicate answer (204, or 539 naming the key) means the authority
// registered one of the row's earlier documents late: that key is asked
// and its authorisation stored with its own document and receipt, the
// query's answer returned; a refusal, a request that never left the
// terminal, or (found by the query) one that never arrived, puts the row
// back 'O', here raising with the reason; no answer leaves it 'R' and
// raises. Returns the authority's raw answer.
std::string ReenviaNFCe(int codigo);

// An off-line row ('O') that sent documents before, asked to the authority
// by every key it sent, as ReenviaNFCe asks them before building a document
// anew, the row owned by this terminal meanwhile (another terminal's work
// on it raises): one authorised is stored exactly as ReenviaNFCe stores it
// (its own document, the receipt queued once, the row dated as that
// document), and nullopt returned; otherwise what the authority said (or
// why it could not be asked), the row as it was. A row that is not 'O', or
// that sent nothing yet, raises.
std::optional<std::string> ConsultaNFCeOffLine(int codigo);

class QDialog;

// The NFC-e of an order from the close-out or the cash-register
// consultation: the buyer's data asked in TfseleDadosNFCe (card data for a
// card payment), shown modally by `exibeModal`, and the issue; `confere`,
// when given, runs once the data are confirmed and stops the issue with
// false (after saying why); `qual`, when given, names the order on the
// dialog. False when cancelled, stopped or failed.
bool EmitirNFCeDoPedido(int pedido, Currency desconto, const std::function<void(QDialog&)>& exibeModal,
                        const std::function<bool()>& confere = {}, const std::string& qual = {});
