#include "pos/nfce/emissao/uReenvioNFCe.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/services/FiscNFeWebServices.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/udm.h"
#include "pos/nfce/emissao/uPassosNFCe.h"
#include "pos/nfce/uDonoNFCe.h"
#include "pos/nfce/uEmissaoNFCe.h"

namespace emissaonfce {

namespace {

constexpr const char* SqlGuardaAnterior =
    "update or insert into NFCE_ANTERIORES (nfce, chave, xml) values (:codigo, :chave, :xml) matching (nfce, chave)";
// Rows written to be sent later and never sent ('O' without a key), the one
// tried least recently first.
constexpr const char* SqlGuardadas =
    "select codigo, numero, pedido from nfce where status = 'O' and chave = '' "
    "order by coalesce(consultado, criado), codigo";
constexpr const char* SqlNaoEnviada =
    "update nfce set consultado = current_timestamp, mensagem = :mensagem where codigo = :codigo "
    "and status = 'O' and chave = ''";
// "Duplicidade de NF-e com diferença na Chave de Acesso [chNFe: …]": the
// number is authorised under the key named.
constexpr int DuplicidadeOutraChave = 539;

// Puts a row sent again back 'R', young again and with its number kept
// (ADIADA), and commits: a lost answer is resolved by the protocol query as
// the counter's are, and a send that never arrived puts it back 'O' there.
void VoltaAguardar(int codigo, const std::string& chave) {
    Executa(DM->transacao,
            "update nfce set status = 'R', adiada = 'S', criado = current_timestamp where codigo = :codigo "
            "and status = 'O'",
            {{"codigo", codigo}});
    DescreveNFCe(DM->transacao, codigo, "O reenvio da", false, "Envie-a de novo.");
    Confirma(codigo, chave);
}

// A document sent again that did not go through: the row off-line again,
// with why, and committed.
void VoltaOffLine(int codigo, const std::string& motivo) {
    Executa(DM->transacao, SqlOffLine, {{"mensagem", utf8::Left(motivo, 250)}, {"codigo", codigo}});
    DescreveNFCe(DM->transacao, codigo, "A volta para envio posterior da", true, ConsultadaDeNovo);
    DM->transacao.CommitRetaining();
}

// What the authority says of the documents an off-line row sent (`enviados`,
// the one under its key `chave` first): one authorised is stored with its
// own document (the row 'R' again, then 'A' with its XML, its date and its
// receipt queued once), as the protocol query stores it.
TSituacao ConsultaOffLine(int codigo, const std::string& chave, const std::vector<TDocumentoEnviado>& enviados) {
    TSituacao s = ConsultaEnviados(enviados);
    if (!s.Autorizada.empty()) {
        VoltaAguardar(codigo, chave);
        GravaConsultada(DM->transacao, codigo, s.Autorizada, s.Consulta);
    }
    return s;
}

// An off-line row that sent documents before (`enviados`, the one under its
// key `chave` first) and was not authorised then. No document is sent again
// as it was (its emission time grows old and the authority refuses it as
// late): each is asked first. True when the authority has one authorised
// (then stored with that document); false when it knows none of them, so a
// new document may be built. Any other answer, or none, raises and leaves
// the row as it was.
bool AutorizadaAntes(int codigo, const std::string& chave, const std::vector<TDocumentoEnviado>& enviados) {
    const TSituacao s = ConsultaOffLine(codigo, chave, enviados);
    if (!s.Autorizada.empty()) return true;
    if (s.Desconhecidas) return false;
    throw Exception("A NFC-e enviada antes não pôde ser consultada na SEFAZ (" + s.Motivo +
                    "); nada foi enviado. Tente enviar de novo em instantes.");
}

// A row about to be built anew: the document it holds (`chave`, `xml`) is
// kept among the ones it sent under earlier keys, in the same commit that
// gives the row its new key, and a new numeric code is drawn for the row, so
// the new key is none the row sent before and the new file is never written
// over a document that went out. Not committed.
void GuardaAnterior(int codigo, int numero, const std::string& chave, const std::string& xml,
                    const std::vector<TDocumentoEnviado>& enviados) {
    Executa(DM->transacao, SqlGuardaAnterior, {{"codigo", codigo}, {"chave", chave}, {"xml", xml}});
    int id = 0;
    do {
        id = GerarCodigoNumerico(numero);
    } while (id == 0 || std::any_of(enviados.begin(), enviados.end(), [id](const TDocumentoEnviado& d) {
        return ExtrairCodigoChaveAcesso(d.Chave) == id;
    }));
    Executa(DM->transacao, "update nfce set id = :id where codigo = :codigo", {{"id", id}, {"codigo", codigo}});
}

// The key a duplicate answer names ("[chNFe: …]" of 539); "" when none.
std::string ChaveNomeada(const std::string& motivo) {
    constexpr const char* Espacos = " \t\n\v\f\r";
    constexpr size_t Digitos = 44;
    for (size_t i = motivo.find("chNFe"); i != std::string::npos; i = motivo.find("chNFe", i + 1)) {
        size_t j = motivo.find_first_not_of(Espacos, i + 5);
        if (j == std::string::npos || motivo[j] != ':') continue;
        j = motivo.find_first_not_of(Espacos, j + 1);
        if (j == std::string::npos) break;
        const std::string chave = motivo.substr(j, Digitos);
        if (chave.size() == Digitos && fiscstr::SoNumeros(chave)) return chave;
    }
    return {};
}

// A document sent again answered as a duplicate (`motivo`): 204, its key
// known already, or 539, its number authorised under the key the answer
// names. The authority then has one of the documents the row sent: the one
// named is asked first, then the others, and the authorisation found is
// stored with its own document (XML and receipt); the query's raw answer is
// returned. A key named that the row never sent, or every one unknown, is a
// refusal: the row goes back 'O' and this raises with the authority's
// reason. Without an answer the row waits 'R' and this raises.
std::string ResolveDuplicada(int codigo, const std::string& motivo) {
    std::vector<TDocumentoEnviado> enviados = Enviados(DM->transacao, codigo);
    const std::string nomeada = ChaveNomeada(motivo);
    const auto nomeado = std::find_if(enviados.begin(), enviados.end(),
                                      [&](const TDocumentoEnviado& d) { return d.Chave == nomeada; });
    if (nomeado != enviados.end())
        std::rotate(enviados.begin(), nomeado, nomeado + 1);
    else if (!nomeada.empty())
        enviados.clear();  // authorised under a key this row never sent
    const TSituacao s = ConsultaEnviados(enviados);
    if (!s.Autorizada.empty()) {
        GravaConsultada(DM->transacao, codigo, s.Autorizada, s.Consulta);
        return DM->NFCe.WebServices().Consulta.RetWS;
    }
    if (s.Desconhecidas) {
        VoltaOffLine(codigo, motivo);
        throw Exception("A NFC-e não foi autorizada: " + motivo);
    }
    Executa(DM->transacao, SqlEspera, {{"mensagem", utf8::Left(s.Motivo, 250)}, {"codigo", codigo}});
    DescreveNFCe(DM->transacao, codigo, "O resultado da consulta da", false, ConsultadaDeNovo);
    DM->transacao.CommitRetaining();
    throw Exception("A SEFAZ respondeu que esta NFC-e já consta nela (" + motivo +
                    "), e a consulta não teve resposta (" + s.Motivo +
                    "). Ela aparece como Rascunho: use \"Consulta NFCe\" para saber a resposta.");
}

// An off-line row as it is now: its document's file and key (none yet for a
// row written to be sent later), batch and number. A row that is not 'O'
// raises.
struct TOffLine {
    std::string Xml;
    std::string Chave;
    int Lote = 0;
    int Numero = 0;
};
TOffLine LeOffLine(int codigo) {
    TDbQuery q(DM->Banco, &DM->transacao);
    q.SetSQL("select xml, lote, chave, numero from nfce where codigo = :codigo and status = 'O'");
    q.ParamByName("codigo").SetInteger(codigo);
    q.Open();
    if (q.IsEmpty()) throw Exception("Observe o Status da NFCe!");
    return {q.FieldByName("XML").AsString(), q.FieldByName("CHAVE").AsString(), q.FieldByName("LOTE").AsInteger(),
            q.FieldByName("NUMERO").AsInteger()};
}

// `trabalho` on the row `codigo`, owned by this terminal meanwhile (another
// terminal's work on it raises): a failure rolls back what it left
// uncommitted, clears the list and is raised again.
template <typename F>
auto ComoDono(int codigo, F&& trabalho) {
    TDonoNFCe dono(DM->Banco);
    if (!dono.Toma(codigo)) throw Exception(EmOutroTerminal);
    try {
        return trabalho();
    } catch (...) {
        DM->transacao.RollbackRetaining();
        DM->NFCe.NotasFiscais().Clear();
        throw;
    }
}

// The sending again of an off-line row this terminal owns. Its document is
// built now from its rows (checked as an issue's, signed, validated, its key
// and file kept), with the time of this send: a row written to be sent later
// has none yet, and one that sent documents before is built anew, with a new
// numeric code, once the authority says it knows none of them (the same
// number, a new key).
std::string EnviaDeNovo(int codigo) {
    const TOffLine linha = LeOffLine(codigo);
    TFiscNFe& nfce = DM->NFCe;
    TNotasFiscais& lista = nfce.NotasFiscais();
    lista.Clear();
    const std::string erro = ConfereEmissao();
    if (!erro.empty()) throw Exception(erro);
    const std::vector<TDocumentoEnviado> enviados = Enviados(DM->transacao, codigo);
    if (!enviados.empty()) {
        if (AutorizadaAntes(codigo, linha.Chave, enviados)) return nfce.WebServices().Consulta.RetWS;
        GuardaAnterior(codigo, linha.Numero, linha.Chave, linha.Xml, enviados);
    }
    const std::string chave = Monta(codigo).NumID();
    VoltaAguardar(codigo, chave);
    try {
        nfce.Enviar(linha.Lote, false, true, false);
    } catch (const std::exception& e) {
        const int cStat = nfce.WebServices().Enviar.cStat;
        const int interno = nfce.SSL().InternalErrorCode();
        const std::string motivo = Motivo(e, interno);
        lista.Clear();
        if (cStat == Duplicidade || cStat == DuplicidadeOutraChave)
            return ResolveDuplicada(codigo, nfce.WebServices().Enviar.xMotivo);
        if (RejeicaoDefinitiva(cStat) || interno == NomeNaoResolvido || interno == ConexaoFalhou) {
            const std::string recusa = ComAvisoDoRelogio(motivo, nfce.WebServices().Enviar.Relogio);
            VoltaOffLine(codigo, recusa);
            throw Exception("A NFC-e não foi autorizada: " + recusa);
        }
        Executa(DM->transacao, SqlEspera, {{"mensagem", utf8::Left(motivo, 250)}, {"codigo", codigo}});
        DescreveNFCe(DM->transacao, codigo, "O resultado do reenvio da", false, ConsultadaDeNovo);
        DM->transacao.CommitRetaining();
        throw Exception("A NFC-e foi enviada e " + SemResposta(e, interno, nfce.SSL().HTTPResultCode()) +
                        ". Ela aparece como Rascunho: use \"Consulta NFCe\" para saber a resposta.");
    }
    const std::string retorno = nfce.WebServices().Enviar.RetWS;
    NotaFiscal& nota = lista.Items(0);
    if (TFiscNFe::CstatProcessado(nota.NFe.procNFe.cStat))
        GravaAutorizacao(DM->transacao, codigo, nota, nfce.WebServices().Retorno.Recibo);
    else
        VoltaOffLine(codigo, nota.NFe.procNFe.xMotivo);
    lista.Clear();
    return retorno;
}

} // namespace

bool EnviaNFCeGuardada() {
    TDbQuery q(DM->Banco, &DM->transacao);
    q.SetSQL(SqlGuardadas);
    q.Open();
    std::vector<std::pair<int, std::string>> guardadas;
    for (q.First(); !q.Eof(); q.Next())
        guardadas.emplace_back(q.FieldByName("CODIGO").AsInteger(),
                               "NFC-e nº " + q.FieldByName("NUMERO").AsString() + " do pedido " +
                                   q.FieldByName("PEDIDO").AsString() + " (guardada para envio): ");
    q.Close();
    for (const auto& [codigo, qual] : guardadas) {
        TDonoNFCe dono(DM->Banco);
        if (!dono.Toma(codigo)) continue;
        try {
            EnviaDeNovo(codigo);
        } catch (const std::exception& e) {
            DM->transacao.RollbackRetaining();
            DM->NFCe.NotasFiscais().Clear();
            // Still never sent: it waits behind the others, with why.
            Executa(DM->transacao, SqlNaoEnviada, {{"mensagem", utf8::Left(e.what(), 250)}, {"codigo", codigo}});
            DescreveNFCe(DM->transacao, codigo, "O motivo de não envio da", false,
                         "Ela continua guardada para envio.");
            DM->transacao.CommitRetaining();
            Mensagem(2, qual + e.what());
        }
        return true;
    }
    return false;
}

} // namespace emissaonfce

std::string ReenviaNFCe(int codigo) {
    using namespace emissaonfce;
    return ComoDono(codigo, [codigo] { return EnviaDeNovo(codigo); });
}

std::optional<std::string> ConsultaNFCeOffLine(int codigo) {
    using namespace emissaonfce;
    return ComoDono(codigo, [codigo]() -> std::optional<std::string> {
        const std::string chave = LeOffLine(codigo).Chave;
        const std::vector<TDocumentoEnviado> enviados = Enviados(DM->transacao, codigo);
        if (enviados.empty())
            throw Exception("Esta NFC-e foi guardada para envio e ainda não foi enviada à SEFAZ: envie-a com "
                            "\"Enviar NFCe\".");
        const TSituacao s = ConsultaOffLine(codigo, chave, enviados);
        DM->NFCe.NotasFiscais().Clear();
        if (!s.Autorizada.empty()) return std::nullopt;
        return s.Motivo;
    });
}
