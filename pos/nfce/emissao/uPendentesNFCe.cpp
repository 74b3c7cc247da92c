// The protocol query of the NFC-e rows left waiting ('R') for an answer:
// ConsultaNFCePendente, ConsultaNFCePendentes and ResolveNFCePendente of
// uEmissaoNFCe.h.
#include "pos/nfce/uEmissaoNFCe.h"

#include <string>
#include <vector>

#include "fiscal/services/FiscNFeWebServices.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/Utf8.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/udm.h"
#include "pos/nfce/emissao/uPassosNFCe.h"
#include "pos/nfce/uConfiguraNFCe.h"
#include "pos/nfce/uDonoNFCe.h"
#include "pos/nfce/uHoraNFCe.h"

namespace emissaonfce {
namespace {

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
// A row the authority does not know yet and may still register: it waits,
// marked so whatever message it takes later.
constexpr const char* SqlNaoRegistrada =
    "update nfce set consultado = current_timestamp, mensagem = :mensagem, nao_registrada = 'S' "
    "where codigo = :codigo";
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

} // namespace
} // namespace emissaonfce

bool ResolveNFCePendente(int codigo) {
    using namespace emissaonfce;
    std::string erro;
    if (!ConfiguraNFCe(erro)) throw Exception("Erro ao carregar configurações da NFCe! " + erro);
    return ResolvePendente(codigo);
}

bool ConsultaNFCePendente() {
    using namespace emissaonfce;
    std::string erro;
    for (int codigo : Pendentes()) {
        if (!ConfiguraNFCe(erro)) return false;
        if (ResolvePendente(codigo)) return true;
    }
    return false;
}

void ConsultaNFCePendentes() {
    using namespace emissaonfce;
    std::string erro;
    for (int codigo : Pendentes()) {
        if (!ConfiguraNFCe(erro)) return;
        ResolvePendente(codigo);
    }
}
