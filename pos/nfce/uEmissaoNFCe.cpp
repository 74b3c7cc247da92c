#include "pos/nfce/uEmissaoNFCe.h"

#include "fiscal/services/FiscNFeWebServices.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/ui/AvisoEspera.h"
#include "pos/core/funcoesBanco.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/udm.h"
#include "pos/nfce/emissao/uPassosNFCe.h"
#include "pos/nfce/emissao/uReenvioNFCe.h"
#include "pos/nfce/uConfiguraNFCe.h"
#include "pos/nfce/uDonoNFCe.h"
#include "pos/nfce/uRegistroNFCe.h"
#include "pos/nfce/uRotinasNFCe.h"
#include "pos/nfce/useleDadosNFCe.h"

namespace emissaonfce {
namespace {

// Input locked for the whole issue, unlocked on every path.
struct TTravaEntrada {
    TTravaEntrada() { TravaEntrada("T"); }
    ~TTravaEntrada() { TravaEntrada("D"); }
};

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
TEnvio Envia(int pedido, const TNFCeGravada& gravada, NotaFiscal& nota, bool enfileirarCupom, bool& enviada) {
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
            Mensagem(1, ComAvisoDoRelogio(e.what(), nfce.WebServices().Enviar.Relogio));
            return TEnvio::Recusada;
        }
        const std::string motivo = Motivo(e, interno);
        if (interno == NomeNaoResolvido || interno == ConexaoFalhou) {
            ApagaNFCe(DM->transacao, gravada.Codigo);
            Mensagem(1, "A NFC-e do pedido " + std::to_string(pedido) + " não foi enviada, a SEFAZ não pôde ser alcançada (" + motivo +
                            "). Confira a internet deste terminal e emita a NFC-e de novo pela consulta do caixa.");
            return TEnvio::NaoEnviada;
        }
        Executa(DM->transacao, SqlEspera, {{"mensagem", utf8::Left(motivo, 250)}, {"codigo", gravada.Codigo}});
        DescreveNFCe(DM->transacao, gravada.Codigo, "O resultado do envio da", false, ConsultadaDeNovo);
        DM->transacao.CommitRetaining();
        Mensagem(2, "A NFC-e do pedido " + std::to_string(pedido) + " foi enviada e " + SemResposta(e, interno, nfce.SSL().HTTPResultCode()) +
                        ". Ela será consultada automaticamente nas próximas emissões.");
        return TEnvio::SemResposta;
    }
    GravaAutorizacao(DM->transacao, gravada.Codigo, nota, nfce.WebServices().Retorno.Recibo, enfileirarCupom);
    nfce.NotasFiscais().Clear();
    return TEnvio::Autorizada;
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
        const TEnvio envio = Envia(pedido, gravada, Prepara(gravada), enfileirarCupom, enviada);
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
} // namespace emissaonfce

bool EmitirNFCe(int pedido, const std::string& cpf, const std::string& nome, Currency desconto,
                const TCartaoNFCe& cartao, bool emitirAgora, bool enfileirarCupom) {
    using namespace emissaonfce;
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
                envio = Envia(pedido, gravada, Prepara(gravada), enfileirarCupom, enviada);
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
                        const std::function<bool()>& confere, const std::string& qual) {
    // The order was picked earlier: nobody is asked for a CPF for a sale
    // deleted since.
    if (const auto motivo = VendaAusente(DM->Banco, DM->transacao, pedido)) {
        Mensagem(1, *motivo + " Nenhuma NFC-e foi emitida.");
        return false;
    }
    TfseleDadosNFCe dados(FormaPagtoNFCe(DM->transacao, pedido), PagamentosCartao(DM->transacao, pedido), qual);
    exibeModal(dados);
    if (!dados.Resultado() || (confere && !confere())) return false;
    const TDadosNFCe& d = *dados.Resultado();
    return EmitirNFCe(pedido, d.CPF, d.Nome, desconto, d.Cartoes);
}
