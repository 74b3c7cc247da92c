#include "pos/nfce/uEmissaoNFCe.h"

#include <filesystem>

#include "fiscal/services/FiscNFeWebServices.h"
#include "platform/db/DbQuery.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/udm.h"
#include "pos/nfce/uConfiguraNFCe.h"
#include "pos/nfce/uRegistroNFCe.h"
#include "pos/nfce/uRotinasNFCe.h"
#include "pos/nfce/useleDadosNFCe.h"

namespace {

constexpr const char* SqlEnvio = "update NFCE set chave = :chave, xml = :xml where codigo = :codigo";
constexpr const char* SqlResposta =
    "update NFCE set chave = :chave, protocolo = :protocolo, recibo = :recibo, status = :status, pdf = :pdf, "
    "xml = :xml where codigo = :codigo";
constexpr const char* SqlImpressao = "insert into nfce_impressao values(null, :xml)";
// Rows of an issue still running on another terminal are younger than the
// fiscal component's time-out: only older ones are asked.
constexpr const char* SqlPendentes =
    "select codigo, chave, xml from nfce where status = 'R' and "
    "cast(data || ' ' || hora as timestamp) < dateadd(-5 minute to current_timestamp) order by codigo";
// The authority does not know the key: it was never authorised.
constexpr int NFCeInexistente = 217;
// "Duplicidade de NF-e": this very key is authorised already.
constexpr int Duplicidade = 204;

// Input locked for the whole issue, unlocked on every path.
struct TTravaEntrada {
    TTravaEntrada() { TravaEntrada("T"); }
    ~TTravaEntrada() { TravaEntrada("D"); }
};

void Executa(const std::string& sql, const std::vector<std::pair<const char*, TDbValue>>& valores) {
    TDbQuery q(DM->Banco, &DM->transacao);
    q.SetSQL(sql);
    for (const auto& [nome, valor] : valores) q.ParamByName(nome).SetValue(valor);
    q.ExecSQL();
}

// An NFC-e not authorised: its rows go, and the order can be issued again.
void ApagaNFCe(int codigo) {
    Executa("delete from nfce_itens where codnfe = :codigo", {{"codigo", codigo}});
    Executa("delete from NFCE_PAGCAIXA where NFCE = :codigo", {{"codigo", codigo}});
    Executa("delete from NFCE where codigo = :codigo", {{"codigo", codigo}});
    DM->transacao.CommitRetaining();
}

// The access key and the signed document kept before sending: a send
// without answer is resolved from them.
void GuardaEnvio(int codigo, NotaFiscal& nota) {
    nota.GravarXML();
    Executa(SqlEnvio, {{"chave", nota.NumID()}, {"xml", nota.NomeArq}, {"codigo", codigo}});
    DM->transacao.CommitRetaining();
}

// The authorisation in its own commit, then the receipt queued when asked.
void GravaAutorizacao(int codigo, NotaFiscal& nota, const std::string& recibo, bool enfileirarCupom = true) {
    nota.GravarXML();  // the authorised wrapper in place of the signed document
    const TProcNFe& proc = nota.NFe.procNFe;
    DM->vxml = nota.NomeArq;
    Executa(SqlResposta, {{"chave", proc.chNFe},
                          {"protocolo", proc.nProt},
                          {"recibo", recibo},
                          {"status", "A"},
                          {"pdf", DM->DANFCeF.PathPDF() + proc.chNFe + "-nfe.pdf"},
                          {"xml", nota.NomeArq},
                          {"codigo", codigo}});
    DM->transacao.CommitRetaining();
    if (!enfileirarCupom) return;
    Executa(SqlImpressao, {{"xml", nota.NomeArq}});
    DM->transacao.CommitRetaining();
}

bool RejeicaoDefinitiva(int cStat) { return cStat >= 200 && cStat != Duplicidade; }

// Fills, generates, signs and validates the one document of the list; a
// failure here sends nothing, so the rows go.
NotaFiscal& Prepara(const TNFCeGravada& gravada, const TCartaoNFCe& cartao) {
    TNotasFiscais& lista = DM->NFCe.NotasFiscais();
    lista.Clear();
    NotaFiscal& nota = lista.Add();
    try {
        TModeloNFCe(gravada.Codigo, cartao).Preenche(nota.NFe);
        lista.GerarNFe();
        lista.Assinar();
        lista.Validar();
        GuardaEnvio(gravada.Codigo, nota);
    } catch (...) {
        lista.Clear();
        DM->transacao.RollbackRetaining();
        ApagaNFCe(gravada.Codigo);
        throw;
    }
    return nota;
}

// Sends the document and stores the answer; false after its message when
// the authority refused it.
bool Envia(const TNFCeGravada& gravada, NotaFiscal& nota, bool enfileirarCupom) {
    TFiscNFe& nfce = DM->NFCe;
    try {
        nfce.Enviar(gravada.Numero.Lote, false, true, false);
    } catch (const std::exception& e) {
        const int cStat = nfce.WebServices().Enviar.cStat;
        nfce.NotasFiscais().Clear();
        if (RejeicaoDefinitiva(cStat)) {
            ApagaNFCe(gravada.Codigo);
            Mensagem(1, std::string("Erro: ") + e.what());
            return false;
        }
        Mensagem(1, std::string("A NFC-e foi enviada e a SEFAZ não respondeu (") + e.what() +
                        "). Ela será consultada na próxima emissão.");
        return true;
    }
    GravaAutorizacao(gravada.Codigo, nota, nfce.WebServices().Retorno.Recibo, enfileirarCupom);
    nfce.NotasFiscais().Clear();
    return true;
}

// One row left 'R', asked by its signed document: authorised, unknown to
// the authority, or left for the next query.
void Resolve(int codigo, const std::string& chave, const std::string& xml) {
    TFiscNFe& nfce = DM->NFCe;
    TNotasFiscais& lista = nfce.NotasFiscais();
    lista.Clear();
    if (chave.empty()) {  // never sent
        ApagaNFCe(codigo);
        return;
    }
    if (!std::filesystem::exists(xml)) return;  // kept for the back office
    lista.LoadFromFile(xml);
    nfce.WebServices().Consulta.Clear();  // no status of an earlier row is read as this one's
    try {
        nfce.Consultar();
    } catch (const std::exception&) {
        // No answer, or the authority's own refusal: decided below by its status.
    }
    NotaFiscal& nota = lista.Items(0);
    if (nota.Confirmada())
        GravaAutorizacao(codigo, nota, "");
    else if (nfce.WebServices().Consulta.cStat == NFCeInexistente)
        ApagaNFCe(codigo);
    lista.Clear();
}

} // namespace

void ConsultaNFCePendentes() {
    TDbQuery q(DM->Banco, &DM->transacao);
    q.SetSQL(SqlPendentes);
    q.Open();
    if (q.IsEmpty()) return;
    std::string erro;
    if (!ConfiguraNFCe(erro)) return;
    for (q.First(); !q.Eof(); q.Next()) {
        try {
            Resolve(q.FieldByName("CODIGO").AsInteger(), q.FieldByName("CHAVE").AsString(),
                    q.FieldByName("XML").AsString());
        } catch (const std::exception&) {
            // The row waits for the next query.
            DM->NFCe.NotasFiscais().Clear();
        }
    }
}

bool EmitirNFCe(int pedido, const std::string& cpf, const std::string& nome, Currency desconto,
                const TCartaoNFCe& cartao, bool emitirAgora, bool enfileirarCupom) {
    TTravaEntrada trava;
    try {
        if (!emitirAgora) return TRegistroNFCe(pedido, cpf, nome, desconto).Grava().has_value();
        ConsultaNFCePendentes();
        std::string erro;
        if (!ConfiguraNFCe(erro)) {
            Mensagem(1, "Erro ao configurar a NFC-e: " + erro);
            return false;
        }
        const auto gravada = TRegistroNFCe(pedido, cpf, nome, desconto).Grava();
        if (!gravada) return false;
        return Envia(*gravada, Prepara(*gravada, cartao), enfileirarCupom);
    } catch (const std::exception& e) {
        DM->transacao.RollbackRetaining();
        Mensagem(1, std::string("Erro: ") + e.what());
        return false;
    }
}

bool EmitirNFCeDoPedido(int pedido, Currency desconto, const std::function<void(QDialog&)>& exibeModal,
                        const std::function<bool()>& confere) {
    TfseleDadosNFCe dados(FormaPagtoNFCe(DM->transacao, pedido), PagamentosCartao(DM->transacao, pedido));
    exibeModal(dados);
    if (!dados.Resultado() || (confere && !confere())) return false;
    const TDadosNFCe& d = *dados.Resultado();
    return EmitirNFCe(pedido, d.CPF, d.Nome, desconto, d.Cartoes);
}
