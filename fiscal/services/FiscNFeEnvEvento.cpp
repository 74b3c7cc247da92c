/*
 * Sends a batch of NF-e events to the reception service and turns each registered result into a
 * procEventoNFe. DefinirDadosMsg first checks sequences and texts, then copies the caller's
 * TEventoNFe into a fresh one and generates its XML. It signs each event on its own, rebuilds the
 * envEvento around them, and validates the whole request and then each detEvento before copying
 * the generated ids back to the caller's events. TratarResposta pairs every sent event with one
 * result of the answer by key, type and sequence. It copies that result onto the caller's event
 * and, for a registered one, builds the processed record from the signed event kept in DadosMsg.
 * The caller's TEventoNFe is held by reference and changed in place.
 */
#include "fiscal/services/FiscNFeEnvEvento.h"

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/base/FiscValidador.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/nfe/FiscNFe.EnvEvento.h"
#include "fiscal/services/FiscDFeSchemas.h"
#include "fiscal/services/FiscNFeConfiguracoes.h"
#include "fiscal/ssl/FiscDFeSSL.h"

namespace {

// Namespace put on the Signature element rebuilt inside procEventoNFe.
constexpr const char* CDSigNameSpace = "http://www.w3.org/2000/09/xmldsig#";

// The events of a generated request, one "<evento ...</evento>" each.
std::vector<std::string> CortarEventos(const std::string& texto) {
    std::vector<std::string> eventos;
    // The search string ends in a space, so only an opening tag that carries attributes marks an
    // event.
    size_t p = texto.find("<evento ");
    while (p != std::string::npos) {
        const size_t fim = texto.find("</evento>", p);
        // An event with no closing tag ends the cut, and it and anything after it are dropped.
        if (fim == std::string::npos) break;
        // 9 is the length of "</evento>", so each piece includes its closing tag.
        eventos.push_back(texto.substr(p, fim + 9 - p));
        p = texto.find("<evento ", fim);
    }
    return eventos;
}

// A document takes at most twenty correction letters.
constexpr int CMaiorSequenciaCCe = 20;

bool Registrado(int cStat) { return cStat == 135 || cStat == 136 || cStat == 155; }

// The events this system sends: the cancellation and the correction letter.
TSchemaNFe SchemaDoEvento(TFiscTipoEvento tipo) {
    switch (tipo) {
    case teCancelamento: return schcancNFe;
    case teCCe: return schEnvCCe;
    // Any other type has no detail schema, and ValidarDetalhes refuses it.
    default: return schErro;
    }
}

// The request schema of a batch whose events are all of one kind this
// system sends; "" for the generic one.
std::string SchemaDoPedido(const TEventoNFe& eventos) {
    std::string nome;
    for (const TInfEventoCollectionItem& item : eventos.Evento) {
        const TFiscTipoEvento tipo = item.InfEvento.tpEvento;
        const std::string deste = tipo == teCCe ? "envCCe" : tipo == teCancelamento ? "envEventoCancNFe" : "";
        // {CCe, CCe} gives "envCCe". {CCe, cancellation}, a batch holding any other type, or an
        // empty batch gives "", and the generic schema is used.
        if (deste.empty() || (!nome.empty() && nome != deste)) return {};
        nome = deste;
    }
    return nome;
}

}  // namespace

TNFeEnvEvento::TNFeEnvEvento(TFiscNFe& AOwner, TEventoNFe& AEvento)
    : TNFeWebService(AOwner), FPEvento(AEvento) {}

TNFeEnvEvento::~TNFeEnvEvento() = default;

void TNFeEnvEvento::Clear() {
    TNFeWebService::Clear();
    Status = stNFeEvento;
    Layout = LayNFeEvento;
    ArqEnv = "ped-eve";
    ArqResp = "eve";
    cStat = 0;
    xMotivo.clear();
    // TpAmb starts from the settings, and DefinirURL overwrites it with the first event's
    // environment when there is one.
    TpAmb = FPConfiguracoesNFe.WebServices().Ambiente;
    EventoRetorno = TRetEventoNFe();
}

void TNFeEnvEvento::DefinirURL() {
    Layout = LayNFeEvento;
    std::string modelo = FPNFe.GetNomeModeloDFe(), uf = FPConfiguracoesNFe.WebServices().UF();
    // With at least one event, model, UF and environment come from the first event's key and data,
    // not from the settings. The whole batch goes to that one address.
    if (FPEvento.Evento.Count() > 0) {
        const EventoNFe::TInfEvento& inf = FPEvento.Evento.Items(0).InfEvento;
        TpAmb = inf.tpAmb;
        modelo = NomeModelo(ExtrairModeloChaveAcesso(inf.chNFe));
        uf = CodigoUFParaUF(ExtrairUFChaveAcesso(inf.chNFe));
    }
    LerURL(modelo, UFParaServico(uf), TpAmb, VersaoDFToDbl(FPConfiguracoesNFe.Geral().VersaoDF));
}

void TNFeEnvEvento::PreencherEnvio(TEventoNFe& envio) const {
    envio.idLote = idLote;
    for (const TInfEventoCollectionItem& origem : FPEvento.Evento) {
        const EventoNFe::TInfEvento& o = origem.InfEvento;
        EventoNFe::TInfEvento& d = envio.Evento.New().InfEvento;
        // Every event is sent with the batch's TpAmb, whatever its own was.
        d.tpAmb = TpAmb;
        d.CNPJ = o.CNPJ;
        d.SetcOrgao(o.cOrgao());
        d.chNFe = o.chNFe;
        d.dhEvento = o.dhEvento;
        d.tpEvento = o.tpEvento;
        d.nSeqEvento = o.nSeqEvento;
        d.versaoEvento = o.versaoEvento;
        d.detEvento.cOrgaoAutor = o.detEvento.cOrgaoAutor;
        d.detEvento.tpAutor = o.detEvento.tpAutor;
        d.detEvento.verAplic = o.detEvento.verAplic;
        // Only the detail fields of the event's own type are copied; other types get just the
        // common fields.
        if (o.tpEvento == teCancelamento) {
            d.detEvento.nProt = o.detEvento.nProt;
            d.detEvento.xJust = o.detEvento.xJust;
        } else if (o.tpEvento == teCCe) {
            d.detEvento.versao = o.detEvento.versao;
            d.detEvento.descEvento = o.detEvento.descEvento;
            d.detEvento.xCorrecao = o.detEvento.xCorrecao;
            d.detEvento.SetxCondUso(o.detEvento.xCondUso());
        }
    }
    envio.Versao = VersaoServico;
    CopiarOpcoes(envio.Opcoes());
}

void TNFeEnvEvento::ConferirTexto(TFiscTipoEvento tipo, const std::string& texto) {
    const bool carta = tipo == teCCe;
    if (!carta && tipo != teCancelamento) return;
    // Lengths are checked on the trimmed text: 15 to 1000 for a correction, and 15 to 255 for a
    // justification.
    const std::string problema = ProblemaTextoFiscal(fiscstr::Trim(texto), 15, carta ? 1000 : 255);
    if (!problema.empty())
        throw EFiscNFeException((carta ? "O texto da Carta de Correção " : "A justificativa do cancelamento ") +
                                problema);
}

void TNFeEnvEvento::ConferirEventos() const {
    for (const TInfEventoCollectionItem& item : FPEvento.Evento) {
        const EventoNFe::TInfEvento& ev = item.InfEvento;
        // The sequence range is checked only for the correction letter.
        if (ev.tpEvento == teCCe && (ev.nSeqEvento < 1 || ev.nSeqEvento > CMaiorSequenciaCCe))
            throw EFiscNFeException("A sequência da Carta de Correção deve ser de 1 a " +
                                    std::to_string(CMaiorSequenciaCCe) + " (informada: " +
                                    std::to_string(ev.nSeqEvento) + ")");
        // Events that are not corrections pass xJust, and ConferirTexto returns at once for types
        // other than the two it checks.
        ConferirTexto(ev.tpEvento, ev.tpEvento == teCCe ? ev.detEvento.xCorrecao : ev.detEvento.xJust);
    }
}

void TNFeEnvEvento::DefinirDadosMsg() {
    // The checks run before PreencherEnvio, so nothing is signed for a batch that would be
    // refused.
    ConferirEventos();
    TEventoNFe envio;
    PreencherEnvio(envio);
    envio.GerarXml();
    const std::string& gerado = envio.XmlEnvio;
    // The header is everything before the first event: the envEvento opening and idLote. Without
    // events it is the whole text.
    const std::string cabecalho = gerado.substr(0, gerado.find("<evento "));
    // AssinarEventos overwrites DadosMsg while signing, which is why DadosMsg is assigned again
    // below.
    const std::string assinados = AssinarEventos(gerado);
    const size_t decl = assinados.find("?>");
    // The signed text may start with an XML declaration, and the header goes after it so the
    // declaration stays first. For example, declaration plus events becomes declaration, header,
    // events, then "</envEvento>".
    DadosMsg = decl == std::string::npos
                   ? cabecalho + assinados + "</envEvento>"
                   : assinados.substr(0, decl + 2) + cabecalho + assinados.substr(decl + 2) + "</envEvento>";
    // Both validations run on the assembled request, so the ids reach the caller's events only
    // when both pass.
    ValidarPedido();
    ValidarDetalhes(gerado);
    // Bounded by both counts so neither collection is read past its end.
    for (int i = 0; i < FPEvento.Evento.Count() && i < envio.Evento.Count(); ++i)
        FPEvento.Evento.Items(i).InfEvento.id = envio.Evento.Items(i).InfEvento.id;
}

std::string TNFeEnvEvento::AssinarEventos(const std::string& gerado) {
    std::string assinados;
    // Each event is signed on its own, from its UTF-8 text, because each carries its own
    // infEvento.
    for (const std::string& evento : CortarEventos(ConverterXMLParaUTF8(gerado))) {
        // AssinarDadosMsg leaves its result in DadosMsg, which the next line reads before the next
        // event overwrites it.
        AssinarDadosMsg(evento, "evento", "infEvento", "Falha ao assinar o Envio de Evento ");
        assinados += DadosMsg;
    }
    return assinados;
}

void TNFeEnvEvento::ValidarPedido() {
    double versao = StrToVersao(VersaoServico);
    // A batch of one kind is held to that kind's own request schema (the
    // correction letter's takes sequences 1 to 20 only), as the authority holds it.
    const std::string proprio = SchemaDoPedido(FPEvento);
    // A mixed or generic batch uses the layout's own schema name for this version.
    const std::string schema =
        proprio.empty() ? FPNFe.GerarNomeArqSchema(Layout, versao) : FPNFe.AcharArquivoSchema(proprio, versao);
    bool valido = false;
    // Msg receives the validator's message. Without a schema file, Msg keeps any text it already
    // has or gets a fixed one.
    if (!schema.empty()) valido = FPNFe.SSL().Validar(DadosMsg, schema, Msg);
    else if (Msg.empty()) Msg = "Schema do Evento não foi definido";
    if (!valido) throw EFiscNFeException("Falha na validação da Mensagem do Evento: " + Msg);
}

void TNFeEnvEvento::ValidarDetalhes(const std::string& gerado) {
    const double versao = StrToVersao(VersaoServico);
    const std::vector<std::string> eventos = CortarEventos(gerado);
    for (size_t i = 0; i < eventos.size(); ++i) {
        // Generated events are matched to FPEvento by position, relying on generation keeping the
        // caller's order.
        const TSchemaNFe schema = SchemaDoEvento(FPEvento.Evento.Items(static_cast<int>(i)).InfEvento.tpEvento);
        if (schema == schErro) throw EFiscNFeException("Falha na validação da Mensagem do Evento: Schema do Evento não foi definido");
        // The detEvento is validated alone, so it is wrapped again with the version attribute and
        // the namespace it would inherit inside the request.
        const std::string det = "<detEvento versao=\"" + VersaoServico + "\" xmlns=\"" + FPNFe.GetNameSpaceURI() +
                                "\">" + ExtrairConteudoTag(eventos[i], "detEvento") + "</detEvento>";
        if (!FPNFe.SSL().Validar(det, FPNFe.GerarNomeArqSchemaEvento(schema, versao), Msg))
            throw EFiscNFeException("Falha na validação dos dados do Evento: " + Msg);
    }
}

bool TNFeEnvEvento::TratarResposta() {
    // The batch number reaches the caller's events before the answer is read, so it is set even
    // when the answer fails.
    FPEvento.idLote = idLote;
    ExtrairRetWS({"nfeRecepcaoEventoResult", "nfeRecepcaoEventoNFResult", "nfeResultMsg"});
    TRetEventoNFe lido;
    lido.XmlRetorno = RetWS;
    // A failed read keeps the previous EventoRetorno and the fields copied from it.
    if (!RespostaLida(lido.LerXml())) return false;
    EventoRetorno = std::move(lido);
    cStat = EventoRetorno.cStat;
    xMotivo = EventoRetorno.xMotivo;
    TpAmb = EventoRetorno.tpAmb;
    Msg = xMotivo;
    // Only a processed batch (128) has per-event results to pair; otherwise the call returns false
    // with the batch's reason in Msg.
    if (cStat != 128) return false;
    // usados lets two identical events of the batch take two different results instead of the same
    // one.
    std::vector<bool> usados(static_cast<size_t>(EventoRetorno.retEvento.Count()), false);
    for (int i = 0; i < FPEvento.Evento.Count(); ++i) {
        TInfEventoCollectionItem& evento = FPEvento.Evento.Items(i);
        const int j = ResultadoDoEvento(evento.InfEvento, usados);
        // An event with no matching result keeps its RetInfEvento unchanged.
        if (j < 0) continue;
        EventoNFe::TRetInfEvento& r = EventoRetorno.retEvento.Items(j).RetInfEvento;
        EventoNFe::TRetInfEvento& destino = evento.RetInfEvento;
        destino.tpAmb = r.tpAmb;
        destino.nProt = r.nProt;
        destino.dhRegEvento = r.dhRegEvento;
        destino.cStat = r.cStat;
        destino.xMotivo = r.xMotivo;
        if (Registrado(r.cStat)) {
            // r.XML goes in as the authority's result and is then replaced by the whole
            // procEventoNFe and its file name, so the answer's entry and the caller's event hold
            // the same record.
            RegistrarEvento(i, r.XML);
            r.NomeArquivo = destino.NomeArquivo;
            r.XML = destino.XML;
        }
    }
    return true;
}

// The answer's result for the event: the first one not yet taken with its
// key, type and sequence; -1 when the answer has none.
int TNFeEnvEvento::ResultadoDoEvento(const EventoNFe::TInfEvento& evento, std::vector<bool>& usados) const {
    for (int j = 0; j < EventoRetorno.retEvento.Count(); ++j) {
        const EventoNFe::TRetInfEvento& r = EventoRetorno.retEvento.Items(j).RetInfEvento;
        // Two events on one key with sequences 1 and 2 each take only the result carrying their
        // own sequence.
        if (usados[static_cast<size_t>(j)] || r.chNFe != evento.chNFe || r.tpEvento != evento.tpEvento ||
            r.nSeqEvento != evento.nSeqEvento)
            continue;
        usados[static_cast<size_t>(j)] = true;
        return j;
    }
    return -1;
}

void TNFeEnvEvento::RegistrarEvento(int indice, const std::string& infEventoRetorno) {
    TInfEventoCollectionItem& evento = FPEvento.Evento.Items(indice);
    const std::vector<std::string> enviados = CortarEventos(DadosMsg);
    // The signed event is taken from DadosMsg at the same index, so DadosMsg must still hold this
    // batch's request; at() throws when it has fewer events.
    const std::string& enviado = enviados.at(static_cast<size_t>(indice));
    const std::string V = FPNFe.LerVersaoDeParams(LayNFeEvento);
    const std::string texto = "<procEventoNFe versao=\"" + V + "\" xmlns=\"" + FPNFe.GetNameSpaceURI() + "\"><evento versao=\"" +
                              V + "\">" + ExtrairConteudoTag(enviado, "infEvento", true) + "<Signature xmlns=\"" +
                              CDSigNameSpace + "\">" + ExtrairConteudoTag(enviado, "Signature") + "</Signature></evento>" +
                              "<retEvento versao=\"" + V + "\">" + infEventoRetorno + "</retEvento></procEventoNFe>";
    auto& arquivos = FPConfiguracoesNFe.Arquivos();
    if (arquivos.SalvarEvento) {
        const EventoNFe::TInfEvento& inf = evento.InfEvento;
        // The folder depends on the type of the batch's first event and on this event's CNPJ and
        // IE.
        std::string pasta = arquivos.GetPathEvento(FPEvento.Evento.Items(0).InfEvento.tpEvento, inf.CNPJ, inf.detEvento.IE);
        if (!pasta.empty() && pasta.back() != '/') pasta += '/';
        // Only the digits of the event id name the file.
        const std::string nome = pasta + fiscstr::ApenasNumeros(inf.id) + "-procEventoNFe.xml";
        FPNFe.Gravar(nome, texto);
        evento.RetInfEvento.NomeArquivo = nome;
    }
    // The record is kept on the event in UTF-8 whether or not it was written to disk.
    evento.RetInfEvento.XML = ConverterXMLParaUTF8(texto);
}

std::string TNFeEnvEvento::GerarMsgLog() {
    const TRetEventoNFe& r = EventoRetorno;
    std::string log = "Versão Layout: " + r.versao + " \r\nAmbiente: " + TpAmbToStr(r.tpAmb) +
                      " \r\nVersão Aplicativo: " + r.verAplic + " \r\nStatus Código: " + std::to_string(r.cStat) +
                      " \r\nStatus Descrição: " + r.xMotivo + " \r\n";
    if (r.retEvento.Count() > 0) {
        // Only the first result's registration time goes into the log.
        const TDateTime d = r.retEvento.Items(0).RetInfEvento.dhRegEvento;
        log += "Recebimento: " + DataHoraOuVazio(d) + " \r\n";
    }
    return log;
}
