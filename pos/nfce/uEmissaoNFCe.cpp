#include "pos/nfce/uEmissaoNFCe.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/ArquivoPrivado.h"
#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/nfe/FiscNFe.LeituraRetorno.h"
#include "fiscal/services/FiscNFeWebServices.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "fiscal/ssl/FiscErroHttp.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/Utf8.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/ui/AvisoEspera.h"
#include "pos/core/funcoesBanco.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/uGravacaoUnica.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"
#include "pos/nfce/uConfiguraNFCe.h"
#include "pos/nfce/uDonoNFCe.h"
#include "pos/nfce/uHoraNFCe.h"
#include "pos/nfce/uRegistroNFCe.h"
#include "pos/nfce/uRotinasNFCe.h"
#include "pos/nfce/useleDadosNFCe.h"

namespace {

// The key is written as the document is about to go: the server's time of
// writing (CRIADO) is then the row's send, from which the minutes the
// authority may still register it are counted.
constexpr const char* SqlEnvio =
    "update NFCE set chave = :chave, xml = :xml, criado = current_timestamp where codigo = :codigo";
// The row dated as its document: the list's period and the accountant's
// files go by the row, the key and the authority by the document, and every
// judgement of time by its emission instant.
constexpr const char* SqlData =
    "update NFCE set data = :data, hora = :hora, dtsaientra = :dtsaientra, hsaientra = :hsaientra, "
    "emitida_utc = :emitida where codigo = :codigo";
// The documents a row sent under keys it holds no more.
constexpr const char* SqlAnteriores = "select chave, xml from NFCE_ANTERIORES where nfce = :codigo";
constexpr const char* SqlGuardaAnterior =
    "update or insert into NFCE_ANTERIORES (nfce, chave, xml) values (:codigo, :chave, :xml) matching (nfce, chave)";
// Only the row still waiting for this answer takes it.
constexpr const char* SqlResposta =
    "update NFCE set chave = :chave, protocolo = :protocolo, recibo = :recibo, status = :status, pdf = :pdf, "
    "xml = :xml, mensagem = :mensagem, nao_registrada = 'N' where codigo = :codigo and status = 'R'";
constexpr const char* SqlImpressao = "insert into nfce_impressao values(null, :xml)";
// What the issue finds of its row before sending, the row locked.
constexpr const char* SqlTrava = "select status, chave from nfce where codigo = :codigo with lock";
// Rows left 'R', on the database server's clock: those written less than
// five minutes ago may still belong to a running issue and wait. The one
// asked least recently comes first, so a row that never gets an answer does
// not hold up the others.
constexpr const char* SqlPendentes =
    "select codigo from nfce where status = 'R' and criado < dateadd(-5 minute to current_timestamp) "
    "order by coalesce(consultado, criado), codigo";
// CRIADO, the server's time of the row's send, and AGORA, the server's time
// now, read before the authority is asked: every terminal judges the row on
// that one clock. EMITIDA_UTC, the emission instant of the row's document,
// only for what the cashier reads.
constexpr const char* SqlPendente =
    "select codigo, pedido, numero, chave, criado, current_timestamp as agora, adiada, nao_registrada, emitida_utc, "
    "iif(criado < dateadd(-1 day to current_timestamp), 1, 0) as atrasada "
    "from nfce where codigo = :codigo and status = 'R' with lock";
constexpr const char* SqlEspera =
    "update nfce set consultado = current_timestamp, mensagem = :mensagem where codigo = :codigo";
// A row the authority does not know yet and may still register: it waits,
// marked so whatever message it takes later.
constexpr const char* SqlNaoRegistrada =
    "update nfce set consultado = current_timestamp, mensagem = :mensagem, nao_registrada = 'S' "
    "where codigo = :codigo";
// A document sent again that did not go through: off-line again, with why.
constexpr const char* SqlOffLine =
    "update nfce set status = 'O', mensagem = :mensagem, nao_registrada = 'N' where codigo = :codigo";
// Rows written to be sent later and never sent ('O' without a key), the one
// tried least recently first.
constexpr const char* SqlGuardadas =
    "select codigo, numero, pedido from nfce where status = 'O' and chave = '' "
    "order by coalesce(consultado, criado), codigo";
constexpr const char* SqlNaoEnviada =
    "update nfce set consultado = current_timestamp, mensagem = :mensagem where codigo = :codigo "
    "and status = 'O' and chave = ''";
constexpr const char* EmOutroTerminal =
    "A NFC-e está sendo enviada ou consultada por outro terminal. Tente de novo em instantes.";
// The authority does not know the key: not authorised, so far.
constexpr int NFCeInexistente = 217;
// How long after its send an NFC-e the authority does not know may still be
// registered by it. The authority refuses (704) an NFC-e of normal emission
// whose emission time is more than five minutes behind its clock when it
// receives it, and registers a document only within that processing: five
// minutes more cover a processing begun at the edge of that window. Counted
// on the database server's clock from the row's send (CRIADO), the one clock
// every terminal shares: past this, a key the authority answers 217 is
// unknown for good. Neither the issuing terminal's clock nor the time an
// answer says it was given (an answer may be dated hours off) counts it.
constexpr double PrazoDeRegistro = 10.0 / (24 * 60);  // days
// How a counter's row that the authority does not know yet, but may still
// register, is told.
constexpr const char* NaoRegistrada = "Ainda não registrada pela SEFAZ";
// "Duplicidade de NF-e": this very key is authorised already.
constexpr int Duplicidade = 204;
// "Duplicidade de NF-e com diferença na Chave de Acesso [chNFe: …]": the
// number is authorised under the key named.
constexpr int DuplicidadeOutraChave = 539;
// Transport failures that stop a request before it leaves the terminal:
// the authority's name not resolved, its server not reached.
constexpr int NomeNaoResolvido = 12007;
constexpr int ConexaoFalhou = 12029;
// The settings page where the cashier's manager fixes what the checks find.
// The layout of the documents the counter issues.
constexpr double VersaoNFCe = 4.00;
constexpr const char* OndeConfigurar = " em Configurações, página \"NFCe\".";

// Input locked for the whole issue, unlocked on every path.
struct TTravaEntrada {
    TTravaEntrada() { TravaEntrada("T"); }
    ~TTravaEntrada() { TravaEntrada("D"); }
};

// Runs a statement; the rows it changed.
long long Executa(TDbTransaction& t, const std::string& sql,
                  const std::vector<std::pair<const char*, TDbValue>>& valores) {
    TDbQuery q(t.Connection(), &t);
    q.SetSQL(sql);
    for (const auto& [nome, valor] : valores) q.ParamByName(nome).SetValue(valor);
    q.ExecSQL();
    return q.RowsAffected();
}

// The row `codigo` as the cashier knows it (NomeDaNFCe), as `t` sees it.
std::string NFCeNomeada(TDbTransaction& t, int codigo) {
    TDbQuery q(t.Connection(), &t);
    q.SetSQL("select numero, serie, pedido from nfce where codigo = :codigo");
    q.ParamByName("codigo").SetInteger(codigo);
    q.Open();
    if (q.IsEmpty()) return "NFC-e " + std::to_string(codigo);
    return NomeDaNFCe(q.FieldByName("NUMERO").AsInteger(), q.FieldByName("SERIE").AsInteger(),
                      q.FieldByName("PEDIDO").AsInteger());
}

// The unit now on `t`, `oQue` ("O descarte da", with the gender of its
// noun) done to the row `codigo`, described for its commit's answer lost:
// named by the NFC-e's number, series and order, and what becomes of the
// NFC-e when it was not stored (`mantido`).
void DescreveNFCe(TDbTransaction& t, int codigo, const std::string& oQue, bool feminino, const std::string& mantido) {
    TGravacaoDe::Registro(oQue + " " + NFCeNomeada(t, codigo), feminino, mantido).Descreve(t);
}

// What becomes of a row's change not stored, for DescreveNFCe.
constexpr const char* ConsultadaDeNovo = "Ela será consultada de novo.";

// The row dated as the document `nota`, not committed: the instant of its
// emission (written in the issuer's state time, with that state's offset),
// and that moment on this machine's clock for the list's period.
void DataDoDocumento(TDbTransaction& t, int codigo, NotaFiscal& nota) {
    const TDateTime utc = EmissaoUTC(nota.NFe.Emit.EnderEmit.UF, nota.NFe.Ide.dEmi);
    const TDateTime emissao = ConverterFusoHorario("", true, utc);
    const TDbValue data = TDbValue::DateValue(emissao), hora = TDbValue::TimeValue(emissao);
    Executa(t, SqlData,
            {{"data", data}, {"hora", hora}, {"dtsaientra", data}, {"hsaientra", hora},
             {"emitida", TDbValue(utc)}, {"codigo", codigo}});
}

// Commits what the issue wrote, locks its row again and checks that it is
// still the row the issue wrote: there, waiting ('R'), with `chave`.
// Nothing is sent otherwise.
void Confirma(int codigo, const std::string& chave) {
    DM->transacao.CommitRetaining();
    TDbQuery q(DM->Banco, &DM->transacao);
    q.SetSQL(SqlTrava);
    q.ParamByName("codigo").SetInteger(codigo);
    q.Open();
    if (q.IsEmpty() || q.FieldByName("STATUS").AsString() != "R" || q.FieldByName("CHAVE").AsString() != chave)
        throw Exception("A NFC-e " + std::to_string(codigo) +
                        " foi alterada por outro terminal antes do envio; nada foi enviado.");
}

// An NFC-e not authorised: its rows go, the keys it sent before with them,
// and the order can be issued again.
void ApagaNFCe(TDbTransaction& t, int codigo) {
    DescreveNFCe(t, codigo, "O descarte da", false, ConsultadaDeNovo);
    Executa(t, "delete from NFCE_ANTERIORES where nfce = :codigo", {{"codigo", codigo}});
    Executa(t, "delete from nfce_itens where codnfe = :codigo", {{"codigo", codigo}});
    Executa(t, "delete from NFCE_PAGCAIXA where NFCE = :codigo", {{"codigo", codigo}});
    Executa(t, "delete from NFCE where codigo = :codigo", {{"codigo", codigo}});
    t.CommitRetaining();
}

// The authorisation and the receipt queued for the print server, in one
// commit of its own: status 'A', key, protocol, receipt number, XML file (the
// authorised wrapper written), PDF path and the document's date and time;
// the answer is never stored without its receipt (unless no paper receipt
// is wanted).
// A row that no longer waits cannot take the authorisation: that is an
// error for the caller, never a success with a receipt queued.
void GravaAutorizacao(TDbTransaction& t, int codigo, NotaFiscal& nota, const std::string& recibo,
                      bool enfileirarCupom = true) {
    nota.GravarXML();  // the authorised wrapper in place of the signed document
    const TProcNFe& proc = nota.NFe.procNFe;
    DM->vxml = nota.NomeArq;
    const long long gravadas = Executa(t, SqlResposta,
                                       {{"chave", proc.chNFe},
                                        {"protocolo", proc.nProt},
                                        {"recibo", recibo},
                                        {"status", "A"},
                                        {"pdf", DM->DANFCe.PathPDF() + proc.chNFe + "-nfe.pdf"},
                                        {"xml", nota.NomeArq},
                                        {"mensagem", TDbValue()},
                                        {"codigo", codigo}});
    if (gravadas != 1)
        throw Exception("A NFC-e de chave " + proc.chNFe + " foi autorizada (protocolo " + proc.nProt +
                        "), mas sua linha " + std::to_string(codigo) +
                        " não aguarda mais a resposta; a autorização não foi gravada.");
    DataDoDocumento(t, codigo, nota);
    if (enfileirarCupom) Executa(t, SqlImpressao, {{"xml", nota.NomeArq}});
    DescreveNFCe(t, codigo, "A autorização da", true, ConsultadaDeNovo);
    t.CommitRetaining();
}

bool RejeicaoDefinitiva(int cStat) { return cStat >= 200 && cStat != Duplicidade; }

// What a failed exchange says, in Portuguese: the transport's own
// description when the transport failed, else the fiscal layer's message.
std::string Motivo(const std::exception& e, int erroInterno) {
    if (erroInterno == 0) return e.what();
    std::string texto = DescreverErroHttp({erroInterno, ""});
    if (texto.starts_with("Erro: ")) texto.erase(0, 6);
    return texto;
}

// What became of an NFC-e sent without an answer, as one clause: the
// authority's server refused it with an HTTP status, or it did not answer.
std::string SemResposta(const std::exception& e, int erroInterno, int http) {
    if (erroInterno == 0 && http >= 400)
        return "o servidor da SEFAZ respondeu com erro (" + StatusHttpEmPalavras(http) + ")";
    return "a SEFAZ não respondeu (" + Motivo(e, erroInterno) + ")";
}

// What the cashier must know of this terminal's clock by the authority's
// answer `retorno` of status `cStat`, judged by TRelogioAutoridade with the
// answer read before it: by how many minutes the clock is off, when that is
// confirmed; that the answer was dated oddly and the clock is not to be
// changed by it, when it is off by more than the authority admits without
// being confirmed; else "". Only told to the cashier: no answer's moment
// decides what becomes of a row.
std::string AvisoDoRelogio(const std::string& retorno, int cStat) {
    std::string dhRecbto;
    LeituraRetorno::LerRetorno(retorno, [&dhRecbto](const TFiscXmlNode& raiz) {
        dhRecbto = LeituraRetorno::Texto(&raiz, "dhRecbto");
        return true;
    });
    using TJulgamento = TRelogioAutoridade::TJulgamento;
    const TJulgamento j = DM->NFCe.RelogioAutoridade().Julgar(dhRecbto, AgoraUTC(), cStat);
    switch (j.tipo) {
    case TJulgamento::Confirmado:
        return "Relógio deste terminal " + std::to_string(std::abs(j.minutos)) + " min " +
               (j.minutos > 0 ? "atrasado" : "adiantado") + " em relação ao da SEFAZ, que conta o prazo: acerte-o.";
    case TJulgamento::Estranho:
        return "Resposta da SEFAZ com data estranha" + (j.momento.empty() ? std::string() : " (" + j.momento + ")") +
               ": não acerte o relógio por ela.";
    case TJulgamento::Nada: break;
    }
    return {};
}

// `texto`, what the authority answered, followed by what the cashier must
// know of this terminal's clock by that answer `retorno` of status `cStat`.
std::string ComAvisoDoRelogio(const std::string& texto, const std::string& retorno, int cStat) {
    const std::string relogio = AvisoDoRelogio(retorno, cStat);
    if (relogio.empty()) return texto;
    return texto + (texto.ends_with('.') ? " " : ". ") + relogio;
}

// The schema errors of a document that failed validation, kept for whoever
// corrects the data: appended to "nfce-erros.log" of the program folder.
std::string RegistraErroValidacao(const NotaFiscal& nota) {
    const std::string arquivo = DM->vcam + "nfce-erros.log";
    const int log = AbrirPrivado(arquivo, O_WRONLY | O_APPEND);
    if (log >= 0) {
        const std::string texto = FormatBR::DataHora(Now()) + "\n" + nota.ErroValidacaoCompleto + "\n\n";
        static_cast<void>(::write(log, texto.data(), texto.size()));
        ::close(log);
    }
    return arquivo;
}

// What an issue needs before a number is drawn: a certificate that opens
// and is valid today, the document's schema in the schema folder and the
// CSC. An empty text when all is there; else what to fix and where.
std::string ConfereEmissao() {
    TFiscNFe& nfce = DM->NFCe;
    TCertificadosConf& c = nfce.Configuracoes().Certificados();
    if (c.NumeroSerie().empty() && c.ArquivoPFX().empty() && c.DadosPFX().empty())
        return std::string("Certificado digital não configurado: informe o número de série e a senha do "
                           "certificado") + OndeConfigurar;
    try {
        nfce.SSL().CarregarCertificadoSeNecessario();
    } catch (const std::exception& e) {
        return std::string("Certificado digital não pôde ser aberto (") + e.what() +
               "): confira o número de série e a senha" + OndeConfigurar;
    }
    const TDadosCertificado& dados = nfce.SSL().DadosCertificado();
    if (dados.DataVenc < Now())
        return "Certificado digital vencido em " + FormatBR::Data(dados.DataVenc) +
               ": instale um certificado válido e informe-o" + OndeConfigurar;
    if (dados.DataInicioValidade > Now())
        return "Certificado digital válido somente a partir de " + FormatBR::Data(dados.DataInicioValidade) +
               ": confira a data e a hora deste terminal.";
    std::string schema;
    try {
        schema = nfce.GerarNomeArqSchema(LayNfeAutorizacao, VersaoNFCe);
    } catch (const std::exception&) {
        // A folder that cannot be listed holds no schema.
    }
    if (schema.empty() || !std::filesystem::is_regular_file(schema))
        return "A pasta dos schemas da NFC-e (" + nfce.Configuracoes().Arquivos().PathSchemas() +
               ") não tem o schema da NFC-e: confira a pasta dos schemas" + OndeConfigurar;
    TGeralConfNFe& g = nfce.Configuracoes().Geral();
    // The component keeps the identifier as six digits: an empty one reads "000000".
    if (g.IdCSC().find_first_not_of('0') == std::string::npos || g.CSC().empty())
        return std::string("CSC da NFC-e não informado: preencha o ID Token e o Token/CSC") + OndeConfigurar;
    return {};
}

// Fills, generates, signs and validates the one document of the list from
// the rows of `codigo` and stores its key, signed XML file, date and time in
// the row (not committed). A failure clears the list and raises with the schema
// errors' log named.
NotaFiscal& Monta(int codigo) {
    TNotasFiscais& lista = DM->NFCe.NotasFiscais();
    lista.Clear();
    NotaFiscal& nota = lista.Add();
    try {
        TModeloNFCe(codigo).Preenche(nota.NFe);
        lista.Assinar();
        lista.Validar();
        nota.GravarXML();  // the row's file, also where the settings save no documents
        Executa(DM->transacao, SqlEnvio, {{"chave", nota.NumID()}, {"xml", nota.NomeArq}, {"codigo", codigo}});
        DataDoDocumento(DM->transacao, codigo, nota);
    } catch (const EDbConnectionLost&) {
        lista.Clear();
        throw;
    } catch (const std::exception& e) {
        const std::string detalhes = nota.ErroValidacaoCompleto.empty()
                                         ? ""
                                         : " (detalhes em " + RegistraErroValidacao(nota) + ")";
        lista.Clear();
        throw Exception(e.what() + detalhes);
    }
    return nota;
}

// The issue's document, its key and signed XML kept (committed) before
// sending; a failure here sends nothing, so the rows go (a lost connection
// leaves them to the issue taken up again).
NotaFiscal& Prepara(const TNFCeGravada& gravada) {
    NotaFiscal* nota = nullptr;
    try {
        nota = &Monta(gravada.Codigo);
    } catch (const EDbConnectionLost&) {
        throw;
    } catch (const std::exception&) {
        DM->transacao.RollbackRetaining();
        ApagaNFCe(DM->transacao, gravada.Codigo);
        throw;
    }
    // A row changed under the issue is not this issue's to delete.
    DescreveNFCe(DM->transacao, gravada.Codigo, "A", true, "Emita-a de novo pela consulta do caixa.");
    Confirma(gravada.Codigo, nota->NumID());
    return *nota;
}

// How a send ended.
enum class TEnvio { Autorizada, Recusada, NaoEnviada, SemResposta };

// Sends the document and stores the answer, saying what the cashier must
// know: a refusal (by the authority, or a request that never left the
// terminal) deletes the rows; no answer leaves them 'R' for the protocol
// query, with the reason. `enviada` is set as the document may leave.
TEnvio Envia(const TNFCeGravada& gravada, NotaFiscal& nota, bool enfileirarCupom, bool& enviada) {
    TFiscNFe& nfce = DM->NFCe;
    try {
        enviada = true;
        nfce.Enviar(gravada.Numero.Lote, false, true, false);
    } catch (const std::exception& e) {
        const int cStat = nfce.WebServices().Enviar.cStat;
        const int interno = nfce.SSL().InternalErrorCode();
        nfce.NotasFiscais().Clear();
        if (RejeicaoDefinitiva(cStat)) {
            ApagaNFCe(DM->transacao, gravada.Codigo);
            Mensagem(1, ComAvisoDoRelogio(e.what(), nfce.WebServices().Enviar.RetWS, cStat));
            return TEnvio::Recusada;
        }
        const std::string motivo = Motivo(e, interno);
        if (interno == NomeNaoResolvido || interno == ConexaoFalhou) {
            ApagaNFCe(DM->transacao, gravada.Codigo);
            Mensagem(1, "A NFC-e não foi enviada, a SEFAZ não pôde ser alcançada (" + motivo +
                            "). Confira a internet deste terminal e emita a NFC-e de novo pela consulta do caixa.");
            return TEnvio::NaoEnviada;
        }
        Executa(DM->transacao, SqlEspera, {{"mensagem", utf8::Left(motivo, 250)}, {"codigo", gravada.Codigo}});
        DescreveNFCe(DM->transacao, gravada.Codigo, "O resultado do envio da", false, ConsultadaDeNovo);
        DM->transacao.CommitRetaining();
        Mensagem(2, "A NFC-e foi enviada e " + SemResposta(e, interno, nfce.SSL().HTTPResultCode()) +
                        ". Ela será consultada automaticamente nas próximas emissões.");
        return TEnvio::SemResposta;
    }
    GravaAutorizacao(DM->transacao, gravada.Codigo, nota, nfce.WebServices().Retorno.Recibo, enfileirarCupom);
    nfce.NotasFiscais().Clear();
    return TEnvio::Autorizada;
}

// The document kept for a pending row, when its file holds the row's key.
bool CarregaDocumento(TNotasFiscais& lista, const std::string& arquivo, const std::string& chave) {
    try {
        if (!std::filesystem::is_regular_file(arquivo) || !lista.LoadFromFile(arquivo)) return false;
        if (lista.Count() == 1 && lista.Items(0).NumID() == chave) return true;
    } catch (const std::exception&) {
        // A file that cannot be read: the query goes by the key alone.
    }
    lista.Clear();
    return false;
}

// A row whose send did not go through: deleted, so that the order can be
// issued again; one whose number is kept (sent again) goes back 'O'.
void Descarta(TDbTransaction& t, TDbRecordSet& linha, const std::string& motivo) {
    const int codigo = linha.FieldByName("CODIGO").AsInteger();
    if (linha.FieldByName("ADIADA").AsString() != "S") {
        ApagaNFCe(t, codigo);
        return;
    }
    Executa(t, SqlOffLine, {{"mensagem", utf8::Left(motivo, 250)}, {"codigo", codigo}});
    DescreveNFCe(t, codigo, "A volta para envio posterior da", true, ConsultadaDeNovo);
    t.CommitRetaining();
}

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
TConsultaChave ConsultaChave(const std::string& arquivo, const std::string& chave) {
    TFiscNFe& nfce = DM->NFCe;
    TConsultaChave r;
    r.temDocumento = CarregaDocumento(nfce.NotasFiscais(), arquivo, chave);
    TNFeConsulta& consulta = nfce.WebServices().Consulta;
    consulta.Clear();  // no status of an earlier row is read as this one's
    try {
        nfce.Consultar(r.temDocumento ? "" : chave);
        r.motivo = consulta.XMotivo;
    } catch (const std::exception& e) {
        r.motivo = Motivo(e, nfce.SSL().InternalErrorCode());
    }
    r.cStat = consulta.cStat;
    if (r.cStat != 0) r.relogio = AvisoDoRelogio(consulta.RetWS, r.cStat);
    return r;
}

// The authorisation the protocol query found for the row's key, on the row
// waiting ('R'): with the authorised XML rebuilt from the kept document and
// the protocol, or, the document gone, the protocol alone.
void GravaConsultada(TDbTransaction& t, int codigo, const std::string& chave, const TConsultaChave& consultada) {
    TNotasFiscais& lista = DM->NFCe.NotasFiscais();
    if (consultada.temDocumento && lista.Items(0).Confirmada()) {
        GravaAutorizacao(t, codigo, lista.Items(0), "");
        lista.Clear();
        return;
    }
    lista.Clear();
    // The XML has to be downloaded from the authority.
    Executa(t, SqlResposta,
            {{"chave", chave},
             {"protocolo", DM->NFCe.WebServices().Consulta.Protocolo},
             {"recibo", ""},
             {"status", "A"},
             {"pdf", ""},
             {"xml", ""},
             {"mensagem", "Autorizada; o arquivo XML desta NFC-e não foi encontrado neste terminal."},
             {"codigo", codigo}});
    DescreveNFCe(t, codigo, "A autorização da", true, ConsultadaDeNovo);
    t.CommitRetaining();
}

// A signed document a row sent: its key and file.
struct TDocumentoEnviado {
    std::string Chave;
    std::string Xml;
};

// The documents the row `codigo` sent, as `t` sees it: the one under the key
// it holds (none when it was never sent) first, then those it sent under
// earlier keys. Any of them may be the one the authority authorised.
std::vector<TDocumentoEnviado> Enviados(TDbTransaction& t, int codigo) {
    std::vector<TDocumentoEnviado> enviados;
    TDbQuery q(t.Connection(), &t);
    q.SetSQL("select chave, xml from nfce where codigo = :codigo and chave <> ''");
    q.ParamByName("codigo").SetInteger(codigo);
    q.Open();
    if (!q.IsEmpty()) enviados.push_back({q.FieldByName("CHAVE").AsString(), q.FieldByName("XML").AsString()});
    q.Close();
    q.SetSQL(SqlAnteriores);
    q.ParamByName("codigo").SetInteger(codigo);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        enviados.push_back({q.FieldByName("CHAVE").AsString(), q.FieldByName("XML").AsString()});
    return enviados;
}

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
TSituacao ConsultaEnviados(const std::vector<TDocumentoEnviado>& enviados) {
    TSituacao s;
    std::string inexistente, semResposta;
    for (const TDocumentoEnviado& d : enviados) {
        DM->NFCe.NotasFiscais().Clear();
        TConsultaChave consultada = ConsultaChave(d.Xml, d.Chave);
        if (consultada.cStat != 0) s.Relogio = consultada.relogio;
        if (TFiscNFe::CstatProcessado(consultada.cStat)) {
            s.Autorizada = d.Chave;
            s.Consulta = std::move(consultada);
            s.Desconhecidas = false;
            return s;
        }
        DM->NFCe.NotasFiscais().Clear();
        std::string& motivo = consultada.cStat == NFCeInexistente ? inexistente : semResposta;
        if (motivo.empty()) motivo = consultada.motivo.empty() ? "a SEFAZ não respondeu" : consultada.motivo;
    }
    s.Desconhecidas = semResposta.empty();
    s.Motivo = s.Desconhecidas ? inexistente : semResposta;
    return s;
}

// The moment, on the database server's clock, until which the authority may
// still register the row `linha` (SqlPendente): its send and
// PrazoDeRegistro.
TDateTime RegistravelAte(TDbRecordSet& linha) {
    return linha.FieldByName("CRIADO").AsDateTime() + PrazoDeRegistro;
}

// Whether the authority, answering 217 for each of the row's keys, can
// register none of them any more: the row was read (before the authority
// was asked) past RegistravelAte, on the server's clock. What the answers
// say of their own moment does not count: one dated hours off, by a wrong
// zone table or clock, would let go a row the authority then registers.
bool DesconhecidasDeVez(TDbRecordSet& linha) {
    return linha.FieldByName("AGORA").AsDateTime() > RegistravelAte(linha);
}

// Until when the authority may still register the row `linha`, as the
// cashier reads it: the minutes left of RegistravelAte on the server's
// clock, from now on this terminal's clock, in the issuer's state time (the
// server's own wall time may be of any zone).
TDateTime RegistravelAteParaOCaixa(TDbRecordSet& linha) {
    const double resta = RegistravelAte(linha).Value() - linha.FieldByName("AGORA").AsDateTime().Value();
    return HoraDoEmitente(TDateTime(AgoraUTC().Value() + resta));
}

// The row's message `mensagem`, then what the cashier must know of this
// terminal's clock, `relogio` (AvisoDoRelogio), then `motivo` in brackets;
// the reason goes when it would cut the clock's warning.
std::string MensagemDaLinha(const std::string& mensagem, const std::string& relogio, const std::string& motivo) {
    std::string texto = mensagem;
    if (!relogio.empty()) texto += (texto.empty() ? "" : " ") + relogio;
    const std::string comMotivo = texto.empty() ? motivo : texto + " (" + motivo + ")";
    return utf8::Left(relogio.empty() || utf8::Length(comMotivo) <= 250 ? comMotivo : texto, 250);
}

// Since when the row waits, as the cashier reads it: its document's
// emission in the issuer's state time; without that instant (an older
// version's row), the server's time of its writing.
TDateTime AguardaDesde(TDbRecordSet& linha) {
    if (linha.FieldByName("EMITIDA_UTC").IsNull()) return linha.FieldByName("CRIADO").AsDateTime();
    return HoraDoEmitente(linha.FieldByName("EMITIDA_UTC").AsDateTime());
}

// One row left 'R', locked on `t`, asked to the authority by each key it
// sent (Enviados): authorised (GravaConsultada), every one unknown to the
// authority for good, or a row sent again unknown (Descarta), or still
// waiting, with the reason and the time of the query. Returns what the
// cashier must know of an authorisation the authority had said it did not
// know yet, or of a row that has waited more than a day, else "".
std::string Resolve(TDbTransaction& t, TDbRecordSet& linha) {
    const int codigo = linha.FieldByName("CODIGO").AsInteger();
    DM->NFCe.NotasFiscais().Clear();
    if (linha.FieldByName("CHAVE").AsString().empty()) {  // never sent
        Descarta(t, linha, "A NFC-e não foi enviada.");
        return {};
    }
    const TSituacao s = ConsultaEnviados(Enviados(t, codigo));
    const std::string qual =
        "A NFC-e nº " + linha.FieldByName("NUMERO").AsString() + " do pedido " + linha.FieldByName("PEDIDO").AsString();
    if (!s.Autorizada.empty()) {
        GravaConsultada(t, codigo, s.Autorizada, s.Consulta);
        if (linha.FieldByName("NAO_REGISTRADA").AsString() != "S") return {};
        return qual + ", que a SEFAZ ainda não tinha registrado, foi autorizada e gravada como a NFC-e do pedido.";
    }
    // A counter's row goes (and its order may be issued again) only once
    // none of its keys can be registered any more.
    if (s.Desconhecidas && (linha.FieldByName("ADIADA").AsString() == "S" || DesconhecidasDeVez(linha))) {
        Descarta(t, linha, s.Motivo);
        return {};
    }
    if (s.Desconhecidas) {
        const std::string espera = std::string(NaoRegistrada) + ", que pode registrá-la até " +
                                   FormatBR::DataHora(RegistravelAteParaOCaixa(linha)) +
                                   ": ela continua sendo consultada; não emita outra NFC-e para este pedido.";
        Executa(t, SqlNaoRegistrada,
                {{"mensagem", MensagemDaLinha(espera, s.Relogio, s.Motivo)}, {"codigo", codigo}});
    } else {
        Executa(t, SqlEspera, {{"mensagem", MensagemDaLinha("", s.Relogio, s.Motivo)}, {"codigo", codigo}});
    }
    DescreveNFCe(t, codigo, "O resultado da consulta da", false, ConsultadaDeNovo);
    t.CommitRetaining();
    if (linha.FieldByName("ATRASADA").AsInteger() == 0) return {};
    return qual + " aguarda a resposta da SEFAZ desde " + FormatBR::DataHora(AguardaDesde(linha)) + " (" + s.Motivo +
           "). Confira a internet e o certificado deste terminal; ela continua sendo consultada.";
}

// The pending rows, the one asked least recently first.
std::vector<int> Pendentes() {
    TDbQuery q(DM->Banco, &DM->transacao);
    q.SetSQL(SqlPendentes);
    q.Open();
    std::vector<int> codigos;
    for (q.First(); !q.Eof(); q.Next()) codigos.push_back(q.FieldByName("CODIGO").AsInteger());
    return codigos;
}

// Resolves the pending row `codigo` unless another terminal owns it (its
// issue, its sending again or its resolution running): false then, or when
// it is gone.
bool ResolvePendente(int codigo) {
    TDonoNFCe dono(DM->Banco);
    if (!dono.Toma(codigo)) return false;
    TDbTransaction t(DM->Banco);
    t.LockTimeout = 1;
    TDbQuery q(DM->Banco, &t);
    q.SetSQL(SqlPendente);
    q.ParamByName("codigo").SetInteger(codigo);
    try {
        q.Open();
    } catch (const EDatabaseError&) {
        return false;  // locked elsewhere
    }
    if (q.IsEmpty()) return false;
    std::string aviso;
    try {
        aviso = Resolve(t, q);
    } catch (const std::exception&) {
        // The row waits for the next query.
        DM->NFCe.NotasFiscais().Clear();
    }
    q.Close();
    t.Commit();
    if (!aviso.empty()) Mensagem(2, aviso);
    return true;
}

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
            const std::string recusa = ComAvisoDoRelogio(motivo, nfce.WebServices().Enviar.RetWS, cStat);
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

// Sends one row written to be sent later and never sent, unless another
// terminal owns it; what kept it from being authorised is told. True when
// one was tried.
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

// The issue of `pedido` this terminal broke off when its connection was
// lost, when there is one: nothing when none, else what became of it.
struct TRetomada {
    bool Houve = false;
    TEnvio Envio = TEnvio::SemResposta;
};

// The issue this terminal broke off (DM->EmissaoInterrompida), forgotten.
void EsqueceInterrompida() {
    TDM::TEmissaoInterrompida& i = DM->EmissaoInterrompida;
    i.Resposta.Resolvida();
    i.Pedido = i.Codigo = 0;
    i.Enviada = false;
}

// An issue of `pedido` broken off on this terminal by a lost connection,
// taken up where it stopped, its row owned by `dono` and read into
// `gravada`, `enviada` set as the document may have left: its commit asked
// first when it was left in doubt (the connection lost again raises, still
// in doubt), then the row as the server holds it. Gone (nothing of it was
// stored) or no longer this issue's: not taken up, the order issued as any.
// Authorised already: told. Waiting with a document that never left: built
// and sent now. Waiting with a document that may have left: asked to the
// authority by its key, never sent twice; authorised, stored; otherwise it
// waits for the protocol query, told so.
TRetomada Retoma(int pedido, TDonoNFCe& dono, bool enfileirarCupom, TNFCeGravada& gravada, bool& enviada) {
    TDM::TEmissaoInterrompida& interrompida = DM->EmissaoInterrompida;
    if (interrompida.Codigo == 0 || interrompida.Pedido != pedido) return {};
    interrompida.Resposta.Gravada();
    const int codigo = interrompida.Codigo;
    if (!dono.Toma(codigo)) throw Exception(EmOutroTerminal);
    TDbQuery q(DM->Banco, &DM->transacao);
    q.SetSQL("select status, chave, xml, numero, serie, lote from nfce where codigo = :codigo and pedido = :pedido");
    q.ParamByName("codigo").SetInteger(codigo);
    q.ParamByName("pedido").SetInteger(pedido);
    q.Open();
    const std::string status = q.IsEmpty() ? "" : q.FieldByName("STATUS").AsString();
    if (status != "A" && status != "R") {
        EsqueceInterrompida();
        return {};
    }
    const std::string chave = q.FieldByName("CHAVE").AsString(), xml = q.FieldByName("XML").AsString();
    gravada.Codigo = codigo;
    gravada.Numero.Numero = q.FieldByName("NUMERO").AsInteger();
    gravada.Numero.Serie = q.FieldByName("SERIE").AsInteger();
    gravada.Numero.Lote = q.FieldByName("LOTE").AsInteger();
    q.Close();
    const std::string qual = "A " + NomeDaNFCe(gravada.Numero.Numero, gravada.Numero.Serie, pedido);
    if (status == "A") {
        EsqueceInterrompida();
        Mensagem(2, qual + " já estava autorizada e gravada (a conexão caiu depois da gravação).");
        return {true, TEnvio::Autorizada};
    }
    enviada = interrompida.Enviada;
    if (!enviada) {
        const TEnvio envio = Envia(gravada, Prepara(gravada), enfileirarCupom, enviada);
        EsqueceInterrompida();
        return {true, envio};
    }
    DM->NFCe.NotasFiscais().Clear();
    TConsultaChave consultada = ConsultaChave(xml, chave);
    EsqueceInterrompida();
    if (TFiscNFe::CstatProcessado(consultada.cStat)) {
        GravaConsultada(DM->transacao, codigo, chave, consultada);
        return {true, TEnvio::Autorizada};
    }
    DM->NFCe.NotasFiscais().Clear();
    Mensagem(2, qual + " foi enviada à SEFAZ antes de a conexão com o banco de dados cair, e a consulta não a "
                       "encontrou autorizada (" + consultada.motivo +
                    "). Ela será consultada automaticamente nas próximas emissões; não emita outra.");
    return {true, TEnvio::SemResposta};
}

// What the cashier is told of an issue broken off by the lost connection
// `e`, the row `gravada` drawn for it (a failure before one was drawn is
// told as it is: nullopt), and the issue kept to be taken up by the next
// issue of the order; an issue of another order kept before is given up
// (its doubt told by the handler guard once the server answers).
std::optional<std::string> Interrompe(const std::exception& e, int pedido, const TNFCeGravada& gravada,
                                      bool enviada) {
    if (!dynamic_cast<const EDbConnectionLost*>(&e) || gravada.Codigo == 0) return std::nullopt;
    DM->NFCe.NotasFiscais().Clear();
    TDM::TEmissaoInterrompida& i = DM->EmissaoInterrompida;
    if (i.Codigo != gravada.Codigo) i.Resposta.Solta();
    i.Pedido = pedido;
    i.Codigo = gravada.Codigo;
    i.Enviada = enviada;
    const std::optional<std::string> perda = i.Resposta.Falhou(DM->transacao, e);
    const std::string qual = gravada.Numero.Numero > 0
        ? "A " + NomeDaNFCe(gravada.Numero.Numero, gravada.Numero.Serie, pedido)
        : "A NFC-e do pedido " + std::to_string(pedido);
    return perda.value_or(e.what()) + "\r" + qual +
           (i.Resposta.EmDuvida()
                ? " pode ter sido gravada. Emita-a de novo assim que o servidor responder: a emissão confere antes "
                  "e não a envia à SEFAZ duas vezes."
                : " não foi concluída. Emita-a de novo: a emissão continua de onde parou e não a envia à SEFAZ "
                  "duas vezes.");
}

} // namespace

bool ResolveNFCePendente(int codigo) {
    std::string erro;
    if (!ConfiguraNFCe(erro)) throw Exception("Erro ao carregar configurações da NFCe! " + erro);
    return ResolvePendente(codigo);
}

std::string ReenviaNFCe(int codigo) {
    return ComoDono(codigo, [codigo] { return EnviaDeNovo(codigo); });
}

std::optional<std::string> ConsultaNFCeOffLine(int codigo) {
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

bool ConsultaNFCePendente() {
    std::string erro;
    for (int codigo : Pendentes()) {
        if (!ConfiguraNFCe(erro)) return false;
        if (ResolvePendente(codigo)) return true;
    }
    return false;
}

void ConsultaNFCePendentes() {
    std::string erro;
    for (int codigo : Pendentes()) {
        if (!ConfiguraNFCe(erro)) return;
        ResolvePendente(codigo);
    }
}

bool EmitirNFCe(int pedido, const std::string& cpf, const std::string& nome, Currency desconto,
                const TCartaoNFCe& cartao, bool emitirAgora, bool enfileirarCupom) {
    TTravaEntrada trava;
    TEnvio envio = TEnvio::SemResposta;
    TNFCeGravada gravada;
    bool enviada = false;
    // On screen while the number draw waits on another terminal's.
    TAvisoEspera aviso;
    const auto avisa = [&aviso](const std::string& texto) { aviso.Mostra(texto); };
    try {
        if (!emitirAgora) {
            TRegistroNFCe(pedido, cpf, nome, desconto, cartao).ParaEnviarDepois().AvisandoEspera(avisa).Grava();
            return true;
        }
        std::string erro;
        if (!ConfiguraNFCe(erro)) {
            Mensagem(1, "Erro ao configurar a NFC-e: " + erro);
            return false;
        }
        erro = ConfereEmissao();
        if (!erro.empty()) {
            Mensagem(1, erro);
            return false;
        }
        // The row is this terminal's from before its first commit to its answer.
        TDonoNFCe dono(DM->Banco);
        try {
            if (const TRetomada retomada = Retoma(pedido, dono, enfileirarCupom, gravada, enviada); retomada.Houve) {
                envio = retomada.Envio;
            } else {
                TRegistroNFCe registro(pedido, cpf, nome, desconto, cartao);
                registro.AvisandoEspera(avisa);
                try {
                    gravada = registro.Grava([&dono](int codigo) {
                        if (!dono.Toma(codigo)) throw Exception(EmOutroTerminal);
                    });
                } catch (const std::exception&) {
                    gravada = registro.Gravada();
                    throw;
                }
                Confirma(gravada.Codigo, "");
                envio = Envia(gravada, Prepara(gravada), enfileirarCupom, enviada);
            }
        } catch (const std::exception& e) {
            // Broken off by the connection: told with the NFC-e, taken up by its next issue.
            if (const auto interrompida = Interrompe(e, pedido, gravada, enviada)) {
                Mensagem(1, *interrompida);
                return false;
            }
            throw;
        }
    } catch (const std::exception& e) {
        DM->transacao.RollbackRetaining();
        Mensagem(1, e.what());
        return false;
    }
    // The authority answers: one row left waiting by an earlier issue is
    // asked too, and one written to be sent later is sent.
    if (envio == TEnvio::Autorizada || envio == TEnvio::Recusada) {
        ConsultaNFCePendente();
        EnviaNFCeGuardada();
    }
    return envio == TEnvio::Autorizada || envio == TEnvio::SemResposta;
}

bool EmitirNFCeDoPedido(int pedido, Currency desconto, const std::function<void(QDialog&)>& exibeModal,
                        const std::function<bool()>& confere) {
    // The order was picked earlier: nobody is asked for a CPF for a sale
    // deleted since.
    if (const auto motivo = VendaAusente(DM->Banco, DM->transacao, pedido)) {
        Mensagem(1, *motivo + " Nenhuma NFC-e foi emitida.");
        return false;
    }
    TfseleDadosNFCe dados(FormaPagtoNFCe(DM->transacao, pedido), PagamentosCartao(DM->transacao, pedido));
    exibeModal(dados);
    if (!dados.Resultado() || (confere && !confere())) return false;
    const TDadosNFCe& d = *dados.Resultado();
    return EmitirNFCe(pedido, d.CPF, d.Nome, desconto, d.Cartoes);
}
