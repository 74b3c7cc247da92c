#pragma once
// The steps that the counter's issue, the protocol query and the sending
// again of an NFC-e share (uEmissaoNFCe.h tells what each does): the NFC-e's
// rows in the database, its document built from them, and what the
// authority answers about it.
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "fiscal/base/FiscRelogioAutoridade.h"
#include "platform/db/DbValue.h"

class NotaFiscal;
class TDbTransaction;

namespace emissaonfce {

constexpr const char* SqlEspera =
    "update nfce set consultado = current_timestamp, mensagem = :mensagem where codigo = :codigo";
// A document sent again that did not go through: off-line again, with why.
constexpr const char* SqlOffLine =
    "update nfce set status = 'O', mensagem = :mensagem, nao_registrada = 'N' where codigo = :codigo";
constexpr const char* EmOutroTerminal =
    "A NFC-e está sendo enviada ou consultada por outro terminal. Tente de novo em instantes.";
// "Duplicidade de NF-e": this very key is authorised already.
constexpr int Duplicidade = 204;
// Transport failures that stop a request before it leaves the terminal:
// the authority's name not resolved, its server not reached.
constexpr int NomeNaoResolvido = 12007;
constexpr int ConexaoFalhou = 12029;

// What becomes of a row's change not stored, for DescreveNFCe.
constexpr const char* ConsultadaDeNovo = "Ela será consultada de novo.";

// Runs a statement; the rows it changed.
long long Executa(TDbTransaction& t, const std::string& sql,
                  const std::vector<std::pair<const char*, TDbValue>>& valores);

// The unit now on `t`, `oQue` ("O descarte da", with the gender of its
// noun) done to the row `codigo`, described for its commit's answer lost:
// named by the NFC-e's number, series and order, and what becomes of the
// NFC-e when it was not stored (`mantido`).
void DescreveNFCe(TDbTransaction& t, int codigo, const std::string& oQue, bool feminino, const std::string& mantido);

// Commits what the issue wrote, locks its row again and checks that it is
// still the row the issue wrote: there, waiting ('R'), with `chave`.
// Nothing is sent otherwise.
void Confirma(int codigo, const std::string& chave);

// An NFC-e not authorised: its rows go, the keys it sent before with them,
// and the order can be issued again.
void ApagaNFCe(TDbTransaction& t, int codigo);

// The authorisation and the receipt queued for the print server, in one
// commit of its own: status 'A', key, protocol, receipt number, XML file (the
// authorised wrapper written), PDF path and the document's date and time;
// the answer is never stored without its receipt (unless no paper receipt
// is wanted).
// A row that no longer waits cannot take the authorisation: that is an
// error for the caller, never a success with a receipt queued.
void GravaAutorizacao(TDbTransaction& t, int codigo, NotaFiscal& nota, const std::string& recibo,
                      bool enfileirarCupom = true);

inline bool RejeicaoDefinitiva(int cStat) { return cStat >= 200 && cStat != Duplicidade; }

// What a failed exchange says, in Portuguese: the transport's own
// description when the transport failed, else the fiscal layer's message.
std::string Motivo(const std::exception& e, int erroInterno);

// What became of an NFC-e sent without an answer, as one clause: the
// authority's server refused it with an HTTP status, or it did not answer.
std::string SemResposta(const std::exception& e, int erroInterno, int http);

// `texto`, what the authority answered, followed by what the cashier must
// know of this terminal's clock by that answer (AvisoDoRelogio).
std::string ComAvisoDoRelogio(const std::string& texto, const TRelogioAutoridade::TJulgamento& j);

// What an issue needs before a number is drawn: a certificate that opens
// and is valid today, the document's schema in the schema folder and the
// CSC. An empty text when all is there; else what to fix and where.
std::string ConfereEmissao();

// Fills, generates, signs and validates the one document of the list from
// the rows of `codigo` and stores its key, signed XML file, date and time in
// the row (not committed). A failure clears the list and raises with the schema
// errors' log named.
NotaFiscal& Monta(int codigo);

// The authority asked for `chave`, the document kept in `arquivo` loaded
// into the list when the file holds that key (its protocol then added to
// it): the answer's status (0 without an answer), `motivo` what it said or
// why there was no answer, and `relogio` what the cashier must know of this
// terminal's clock by the answer (AvisoDoRelogio).
struct TConsultaChave {
    int cStat = 0;
    std::string motivo;
    bool temDocumento = false;
    std::string relogio;
};
TConsultaChave ConsultaChave(const std::string& arquivo, const std::string& chave);

// The authorisation the protocol query found for the row's key, on the row
// waiting ('R'): with the authorised XML rebuilt from the kept document and
// the protocol, or, the document gone, the protocol alone.
void GravaConsultada(TDbTransaction& t, int codigo, const std::string& chave, const TConsultaChave& consultada);

// A signed document a row sent: its key and file.
struct TDocumentoEnviado {
    std::string Chave;
    std::string Xml;
};

// The documents the row `codigo` sent, as `t` sees it: the one under the key
// it holds (none when it was never sent) first, then those it sent under
// earlier keys. Any of them may be the one the authority authorised.
std::vector<TDocumentoEnviado> Enviados(TDbTransaction& t, int codigo);

// What the authority says of a row's documents, asked one after the other
// until one is authorised.
struct TSituacao {
    std::string Autorizada;  // the key it authorised ("" when none)
    TConsultaChave Consulta;  // that key's query (its document loaded when kept)
    bool Desconhecidas = true;  // none authorised, and each answered 217
    std::string Motivo;  // why one could not be asked; else what the first 217 said
    // What the cashier must know of this terminal's clock by the last
    // answer (TConsultaChave::relogio).
    std::string Relogio;
};
TSituacao ConsultaEnviados(const std::vector<TDocumentoEnviado>& enviados);

} // namespace emissaonfce
