/*
 * Builds the envEvento request for NF-e events into the writer's document and a one-line XmlEnvio.
 * GerarXml clears earlier alerts and content, then writes the batch number and one evento per list
 * entry. Each evento comes from GerarEvento, which stores the computed Id back into the entry and
 * adds infEvento, plus the signature when it has a URI. GerarInfEvento writes the common fields
 * and the author. GerarDetEvento picks the detail layout by event type and hands the tax-reform
 * range to GerarGruposReforma. Data problems become wAlerta entries while the XML is still
 * written.
 */
#include "fiscal/nfe/FiscNFe.EnvEvento.h"

#include <algorithm>

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscStrUtil.h"

using namespace EventoNFe;

namespace {

// Prefix of the too-many-occurrences alert. AlertaOcorrencias appends the maximum, so a limit of
// 20 ends the text in "Máximo 20".
constexpr const char* kMaisOcorrencias = "Número de ocorrências maior que o máximo permitido - Máximo ";

using No = std::unique_ptr<TFiscXmlNode>;

// Appends a child built by AddNode (nothing when it was not written).
void Anexar(TFiscXmlNode& pai, No filho) {
    if (filho) pai.AppendChild(std::move(filho));
}

// Pads 0 to 9 to two digits, so 5 gives "05" and 12 stays "12". Negatives and values over 99 pass
// through unpadded, so 100 gives "100".
std::string DoisDigitos(int n) { return n < 10 && n >= 0 ? "0" + std::to_string(n) : std::to_string(n); }

// True only for the four recipient manifestation types; GerarDocumentoAutor uses it to keep the
// full 14-digit document for them.
bool EhManifestacao(TFiscTipoEvento t) {
    return t == teManifDestConfirmacao || t == teManifDestCiencia || t == teManifDestDesconhecimento ||
           t == teManifDestOperNaoRealizada;
}

// Events whose texts keep their accents.
bool MantemAcentos(TFiscTipoEvento t) {
    // The second clause relies on the enum placing every tax-reform type between
    // tePagIntegLibCredPresAdq and teAtualizacaoDataPrevisaoEntrega; a type declared outside that
    // span is not covered.
    return t == teCCe || t == teCancelamento || t == teAtorInteressadoNFe || t == teCancConcFinanceira ||
           (t >= tePagIntegLibCredPresAdq && t <= teAtualizacaoDataPrevisaoEntrega);
}

}  // namespace

// Override that supplies default-constructed writer options.
std::unique_ptr<TFiscXmlWriterOptions> TEventoNFe::CriarOpcoes() { return std::make_unique<TFiscXmlWriterOptions>(); }

void TEventoNFe::SetOpcoes(std::unique_ptr<TFiscXmlWriterOptions> opcoes) {
    // Copies the given options into the writer's own. The passed object is released on return, so
    // later changes to it have no effect.
    Opcoes() = *opcoes;
}

bool TEventoNFe::GerarXml() {
    // Clearing alerts and the document first lets GerarXml run again on the same object without
    // carrying over nodes or alerts from a previous run.
    ListaDeAlertas.clear();
    Document().Clear();
    auto raiz = CreateElement("envEvento", kNamespaceNFe);
    raiz->SetAttribute("versao", Versao);
    // "#1" is the same ID used for the batch-level occurrence alert below.
    Anexar(*raiz, AddNode(tcInt64, "#1", "idLote", 1, 15, 1, idLote, "Numero do Lote"));
    // Each entry is taken by non-const reference because GerarEvento writes the computed Id back
    // into its InfEvento.
    for (TInfEventoCollectionItem& item : Evento) raiz->AppendChild(GerarEvento(item));
    // Checked after the events are written: a batch of 21 still produces 21 evento elements plus
    // one alert, and GerarXml still returns true.
    AlertaOcorrencias(Evento.Count(), 20, "evento");
    Document().SetRoot(std::move(raiz));
    XmlEnvio = Document().Xml();
    // Removes every CR and LF from the whole text, including any inside element values, so
    // XmlEnvio is a single line.
    std::erase_if(XmlEnvio, [](char c) { return c == '\r' || c == '\n'; });
    return true;
}

std::unique_ptr<TFiscXmlNode> TEventoNFe::GerarEvento(TInfEventoCollectionItem& item) {
    TInfEvento& ev = item.InfEvento;
    // The Id is "ID", the type code, the key's digits and a two-digit sequence. With a 6-digit
    // type and a 44-digit key that is 2 + 6 + 44 + 2 = 54 characters; sequence 1 ends it in "01".
    ev.id = "ID" + ev.TipoEvento() + fiscstr::ApenasNumeros(ev.chNFe) + DoisDigitos(ev.nSeqEvento);
    // Only a short Id is flagged. A key with 43 digits gives 53 characters and an alert, while a
    // sequence of 100 gives 55 and raises none.
    if (ev.id.size() < 54) wAlerta("HP07", "ID", "", "ID de Evento inválido");
    auto evento = CreateElement("evento", kNamespaceNFe);
    evento->SetAttribute("versao", Versao);
    evento->AppendChild(GerarInfEvento(item));
    // The Signature element is added only once its URI is filled, so an unsigned event carries
    // just infEvento.
    if (!item.signature.URI.empty()) evento->AppendChild(GerarSignature(item.signature));
    return evento;
}

std::unique_ptr<TFiscXmlNode> TEventoNFe::GerarInfEvento(TInfEventoCollectionItem& item) {
    const TInfEvento& ev = item.InfEvento;
    auto inf = CreateElement("infEvento");
    inf->SetAttribute("Id", ev.id);
    Anexar(*inf, AddNode(tcInt, "HP08", "cOrgao", 1, 2, 1, ev.cOrgao()));
    Anexar(*inf, AddNode(tcStr, "HP09", "tpAmb", 1, 1, 1, TpAmbToStr(ev.tpAmb), "Identificação do Ambiente"));
    // The author's CNPJ or CPF goes between tpAmb and chNFe, under HP10 or HP11.
    GerarDocumentoAutor(*inf, ev);
    Anexar(*inf, AddNode(tcStr, "HP12", "chNFe", 44, 44, 1, ev.chNFe, "Chave do DFe"));
    // The key is written even when it fails validation; only an alert records the problem.
    if (!ValidarChave(ev.chNFe)) wAlerta("HP12", "chNFe", "", "Chave de NF-e inválida");
    // The event time carries the UTC offset chosen from the organ's state code cOrgao.
    Anexar(*inf, AddNode(tcStr, "HP13", "dhEvento", 1, 50, 1, DataHoraComFuso(ev.dhEvento, ev.cOrgao())));
    Anexar(*inf, AddNode(tcInt, "HP14", "tpEvento", 6, 6, 1, ev.TipoEvento()));
    Anexar(*inf, AddNode(tcInt, "HP15", "nSeqEvento", 1, 2, 1, ev.nSeqEvento));
    Anexar(*inf, AddNode(tcStr, "HP16", "verEvento", 1, 4, 1, Versao));
    // Set before GerarDetEvento so the detEvento texts keep their accents. The options belong to
    // the writer, so the setting stays in force for the following events of the same batch.
    if (MantemAcentos(ev.tpEvento)) Opcoes().RetirarAcentos = false;
    // Anexar drops the null that GerarDetEvento returns for a type without a layout, leaving
    // infEvento without detEvento.
    Anexar(*inf, GerarDetEvento(ev));
    return inf;
}

// The author: the event's own document, or the issuer's taken from the key.
// A CPF issuer (key series 910 to 969) carries its CPF in the last 11 digits
// of the key's 14-digit field, except in the recipient's manifestations.
void TEventoNFe::GerarDocumentoAutor(TFiscXmlNode& pai, const TInfEvento& ev) {
    // A CNPJ set on the event takes priority; only when it is empty does the document come from
    // the access key.
    std::string documento = fiscstr::ApenasNumeros(ev.CNPJ);
    if (documento.empty()) documento = ExtrairCNPJCPFChaveAcesso(ev.chNFe);
    const int serie = ExtrairSerieChaveAcesso(ev.chNFe);
    // substr(3) keeps the last 11 digits, so "00012345678901" becomes "12345678901". This applies
    // to a 14-digit value from either source.
    if (documento.size() == 14 && serie >= 910 && serie <= 969 && !EhManifestacao(ev.tpEvento))
        documento = documento.substr(3);
    GerarDocumentoPessoa(pai, documento, "HP10", "HP11");
}

void TEventoNFe::GerarDocumentoPessoa(TFiscXmlNode& pai, const std::string& documento, const char* idCNPJ,
                                      const char* idCPF) {
    // Length alone picks the tag. Exactly 14 digits is written as CNPJ; anything else, including
    // an empty value, is written as CPF and checked as one.
    if (documento.size() == 14) {
        Anexar(pai, AddNode(tcStr, idCNPJ, "CNPJ", 14, 14, 1, documento, "CNPJ(MF)"));
        if (!ValidarCNPJ(documento)) wAlerta(idCNPJ, "CNPJ", "CNPJ(MF)", ERR_MSG_INVALIDO);
    } else {
        Anexar(pai, AddNode(tcStr, idCPF, "CPF", 11, 11, 1, documento, "CPF"));
        if (!ValidarCPF(documento)) wAlerta(idCPF, "CPF", "CPF", ERR_MSG_INVALIDO);
    }
}

std::string TEventoNFe::DataHoraComFuso(TDateTime dataHora, int codigoUF) const {
    // Delegates to DataHoraComFusoUF, which takes the state code as its first parameter.
    return DataHoraComFusoUF(codigoUF, dataHora);
}

void TEventoNFe::AlertaOcorrencias(int quantidade, int maximo, const std::string& tag) {
    // Only counts strictly above the limit raise an alert: 20 of 20 passes, 21 alerts.
    if (quantidade > maximo) wAlerta("#1", tag, "", kMaisOcorrencias + std::to_string(maximo));
}

// cOrgaoAutor, tpAutor and verAplic under the IDs of the event's layout.
void TEventoNFe::GerarCabecalhoAutor(TFiscXmlNode& det, const TDetEvento& d, const char* idOrgao,
                                     const char* idAutor, const char* idVerAplic) {
    Anexar(det, AddNode(tcInt, idOrgao, "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor));
    // Unlike the issuer lambda in GerarDetEvento, tpAutor here comes from the data.
    Anexar(det, AddNode(tcStr, idAutor, "tpAutor", 1, 1, 1, TipoAutorToStr(d.tpAutor)));
    Anexar(det, AddNode(tcStr, idVerAplic, "verAplic", 1, 20, 1, d.verAplic));
}

std::unique_ptr<TFiscXmlNode> TEventoNFe::GerarDetEvento(const TInfEvento& ev) {
    const TDetEvento& d = ev.detEvento;
    auto det = CreateElement("detEvento");
    det->SetAttribute("versao", Versao);
    // descEvento comes first for every type, and each case below appends the rest after it.
    Anexar(*det, AddNode(tcStr, "HP19", "descEvento", 4, 60, 1, ev.DescEvento()));
    // The issuer as author: cOrgaoAutor, tpAutor always "1" and verAplic.
    auto autorEmitente = [&] {
        Anexar(*det, AddNode(tcInt, "HP20", "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor));
        Anexar(*det, AddNode(tcStr, "HP21", "tpAutor", 1, 1, 1, "1"));
        Anexar(*det, AddNode(tcStr, "HP22", "verAplic", 1, 20, 1, d.verAplic));
    };
    switch (ev.tpEvento) {
    case teCancelamento:
        Anexar(*det, AddNode(tcStr, "HP20", "nProt", 15, 15, 1, d.nProt));
        Anexar(*det, AddNode(tcStr, "HP21", "xJust", 15, 255, 1, d.xJust));
        break;
    case teCCe:
        Anexar(*det, AddNode(tcStr, "HP20", "xCorrecao", 15, 1000, 1, d.xCorrecao));
        Anexar(*det, AddNode(tcStr, "HP20a", "xCondUso", 1, 5000, 1, d.xCondUso()));
        break;
    // Confirmation and awareness carry only descEvento.
    case teManifDestConfirmacao:
    case teManifDestCiencia:
        break;
    case teManifDestDesconhecimento:
        // The call differs from the next case only in passing 0 instead of 1 after the length
        // range.
        Anexar(*det, AddNode(tcStr, "HP20", "xJust", 15, 255, 0, d.xJust));
        break;
    case teManifDestOperNaoRealizada:
        Anexar(*det, AddNode(tcStr, "HP20", "xJust", 15, 255, 1, d.xJust));
        break;
    case teEPECNFe:
        // EPEC writes the issuer head and the emission data, then the recipient and amounts via
        // GerarDestinatarioEPEC.
        autorEmitente();
        // The offset for dhEmi follows the author's organ cOrgaoAutor, not the event's cOrgao.
        Anexar(*det, AddNode(tcStr, "HP23", "dhEmi", 1, 50, 1, DataHoraComFuso(d.dhEmi, d.cOrgaoAutor)));
        Anexar(*det, AddNode(tcStr, "HP24", "tpNF", 1, 1, 1, TpNFToStr(d.tpNF)));
        Anexar(*det, AddNode(tcStr, "HP25", "IE", 2, 14, 1, d.IE));
        GerarDestinatarioEPEC(*det, ev);
        break;
    case tePedProrrog1:
    case tePedProrrog2:
        Anexar(*det, AddNode(tcStr, "HP20", "nProt", 15, 15, 1, d.nProt));
        // One itemPedido is written per requested item, numbered by its numItem attribute. The
        // whole list is written even past 990 entries, which only raises an alert.
        for (const TitemPedidoCollectionItem& item : d.itemPedido) {
            auto no = CreateElement("itemPedido");
            no->SetAttribute("numItem", std::to_string(item.numItem));
            Anexar(*no, AddNode(tcDe2, "HP22", "qtdeItem", 1, 15, 1, item.qtdeItem));
            det->AppendChild(std::move(no));
        }
        AlertaOcorrencias(d.itemPedido.Count(), 990, "itemPedido");
        break;
    case teCanPedProrrog1:
    case teCanPedProrrog2:
        // Exactly 54 characters, the length of an event Id as built in GerarEvento.
        Anexar(*det, AddNode(tcStr, "HP20", "idPedidoCancelado", 54, 54, 1, d.idPedidoCancelado));
        Anexar(*det, AddNode(tcStr, "HP21", "nProt", 15, 15, 1, d.nProt));
        break;
    case teCancSubst:
        autorEmitente();
        Anexar(*det, AddNode(tcStr, "HP23", "nProt", 15, 15, 1, d.nProt));
        Anexar(*det, AddNode(tcStr, "HP24", "xJust", 15, 255, 1, d.xJust));
        Anexar(*det, AddNode(tcStr, "HP25", "chNFeRef", 44, 44, 1, d.chNFeRef, "Chave do DFe"));
        // As with chNFe, the referenced key is written first and an invalid one only adds an
        // alert.
        if (!ValidarChave(d.chNFeRef)) wAlerta("HP25", "chNFeRef", "", "Chave de NF-e Refenciada inválida");
        break;
    case teComprEntregaNFe:
        autorEmitente();
        // dhEntrega and dhHashComprovante must each come out exactly 25 characters long.
        Anexar(*det, AddNode(tcStr, "HP23", "dhEntrega", 25, 25, 1, DataHoraComFuso(d.dhEntrega, d.cOrgaoAutor),
                             "Data de emissão"));
        Anexar(*det, AddNode(tcStr, "HP24", "nDoc", 2, 20, 1, d.nDoc));
        Anexar(*det, AddNode(tcStr, "HP25", "xNome", 2, 60, 1, d.xNome));
        Anexar(*det, AddNode(tcDe6, "HP26", "latGPS", 1, 10, 0, d.latGPS));
        Anexar(*det, AddNode(tcDe6, "HP27", "longGPS", 1, 11, 0, d.longGPS));
        Anexar(*det, AddNode(tcStr, "HP28", "hashComprovante", 28, 28, 1, d.hashComprovante));
        Anexar(*det, AddNode(tcStr, "HP29", "dhHashComprovante", 25, 25, 1,
                             DataHoraComFuso(d.dhHashComprovante, d.cOrgaoAutor), "Data de emissão"));
        break;
    case teCancComprEntregaNFe:
        autorEmitente();
        Anexar(*det, AddNode(tcStr, "HP23", "nProtEvento", 15, 15, 1, d.nProtEvento));
        break;
    case teAtorInteressadoNFe:
        // The interested-party event takes tpAutor from the data instead of fixing it to "1".
        GerarCabecalhoAutor(*det, d, "HP20", "HP21", "HP22");
        for (const TautXMLCollectionItem& aut : d.autXML) {
            auto no = CreateElement("autXML");
            Anexar(*no, AddNodeCNPJCPF("HP24", "HP25", aut.CNPJCPF, true, true));
            det->AppendChild(std::move(no));
        }
        // Only one autXML is allowed; two entries are both written and produce an alert.
        AlertaOcorrencias(d.autXML.Count(), 1, "autXML");
        Anexar(*det, AddNode(tcStr, "HP27", "tpAutorizacao", 1, 1, 0, AutorizacaoToStr(d.tpAutorizacao)));
        // The fixed usage statement is written only when transfer is permitted; any other
        // tpAutorizacao leaves it out.
        if (d.tpAutorizacao == taPermite)
            Anexar(*det, AddNode(tcStr, "HP28", "xCondUso", 1, 255, 1,
                                 "O emitente ou destinatário da NF-e, declara que permite o transportador "
                                 "declarado no campo CNPJ/CPF deste evento a autorizar os transportadores "
                                 "subcontratados ou redespachados a terem acesso ao download da NF-e"));
        break;
    case teInsucessoEntregaNFe:
        Anexar(*det, AddNode(tcInt, "P20", "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor));
        Anexar(*det, AddNode(tcStr, "P21", "verAplic", 1, 20, 1, d.verAplic));
        // This layout takes the offset from the state abbreviation d.UF, not from a numeric organ
        // code.
        Anexar(*det, AddNode(tcStr, "P30", "dhTentativaEntrega", 1, 50, 1,
                             DataHoraComFusoSiglaUF(d.UF, d.dhTentativaEntrega)));
        Anexar(*det, AddNode(tcInt, "P31", "nTentativa", 3, 3, 0, d.nTentativa));
        Anexar(*det, AddNode(tcStr, "P32", "tpMotivo", 1, 1, 1, TpMotivoToStr(d.tpMotivo)));
        // xJustMotivo is written only when the reason is tmOutro.
        if (d.tpMotivo == tmOutro) Anexar(*det, AddNode(tcStr, "P33", "xJustMotivo", 25, 250, 0, d.xJustMotivo));
        Anexar(*det, AddNode(tcDe6, "P34", "latGPS", 1, 10, 0, d.latGPS));
        Anexar(*det, AddNode(tcDe6, "P35", "longGPS", 1, 11, 0, d.longGPS));
        Anexar(*det, AddNode(tcStr, "P36", "hashTentativaEntrega", 20, 20, 1, d.hashTentativaEntrega));
        Anexar(*det, AddNode(tcStr, "P37", "dhHashTentativaEntrega", 25, 25, 0,
                             DataHoraComFusoSiglaUF(d.UF, d.dhHashTentativaEntrega)));
        break;
    case teCancInsucessoEntregaNFe:
        Anexar(*det, AddNode(tcInt, "P20", "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor));
        Anexar(*det, AddNode(tcStr, "P21", "verAplic", 1, 20, 1, d.verAplic));
        Anexar(*det, AddNode(tcStr, "HP23", "nProtEvento", 15, 15, 1, d.nProtEvento));
        break;
    case teConcFinanceira:
        Anexar(*det, AddNode(tcStr, "P20", "verAplic", 1, 20, 1, d.verAplic));
        // Each payment becomes a detPag through GerarDetPag; more than 100 raises an alert.
        for (const TdetPagCollectionItem& pag : d.detPag) det->AppendChild(GerarDetPag(pag));
        AlertaOcorrencias(d.detPag.Count(), 100, "dePag");
        break;
    case teCancConcFinanceira:
        Anexar(*det, AddNode(tcStr, "P22", "verAplic", 1, 20, 1, d.verAplic));
        Anexar(*det, AddNode(tcStr, "P23", "nProtEvento", 15, 15, 1, d.nProtEvento));
        break;
    case teCancGenerico:
        Anexar(*det, AddNode(tcInt, "HP20", "cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor));
        Anexar(*det, AddNode(tcStr, "P21", "verAplic", 1, 20, 1, d.verAplic));
        Anexar(*det, AddNode(tcStr, "HP22", "tpEventoAut", 6, 6, 1, d.tpEventoAut));
        Anexar(*det, AddNode(tcStr, "HP23", "nProtEvento", 15, 255, 1, d.nProtEvento));
        break;
    default:
        // Types outside the reform range get no detEvento. Returning null discards det, and the
        // Anexar call in GerarInfEvento then writes nothing.
        if (ev.tpEvento < tePagIntegLibCredPresAdq || ev.tpEvento > teAtualizacaoDataPrevisaoEntrega) return nullptr;
        GerarGruposReforma(*det, ev);
        break;
    }
    return det;
}

// The recipient of a prior-issue notice: complete for an NF-e (model 55),
// identification only for the other models, whose amounts follow outside.
void TEventoNFe::GerarDestinatarioEPEC(TFiscXmlNode& det, const TInfEvento& ev) {
    const TDetEvento& d = ev.detEvento;
    const std::string chave = fiscstr::ApenasNumeros(ev.chNFe);
    // Characters 21 and 22 of the key's digits hold the model. A key shorter than 22 digits is
    // treated as not an NF-e.
    const bool nfe = chave.size() >= 22 && chave.substr(20, 2) == "55";
    const TDestinatario& dest = d.dest;
    // Another model with no UF, or with neither CNPJCPF nor idEstrangeiro, gets no dest at all;
    // only vNF and vICMS go directly under detEvento.
    if (!nfe && (dest.UF.empty() || (dest.CNPJCPF.empty() && dest.idEstrangeiro.empty()))) {
        Anexar(det, AddNode(tcDe2, "HP32", "vNF", 1, 15, 1, d.vNF, "Valor Total do DF-e"));
        Anexar(det, AddNode(tcDe2, "HP33", "vICMS", 1, 15, 1, d.vICMS, "Valor do ICMS"));
        return;
    }
    auto no = CreateElement("dest");
    Anexar(*no, AddNode(tcStr, "HP27", "UF", 2, 2, 1, dest.UF));
    // A foreign recipient, marked by a filled idEstrangeiro or UF "EX", is identified by
    // idEstrangeiro alone, even when that is empty.
    if (!dest.idEstrangeiro.empty() || dest.UF == "EX") {
        Anexar(*no, AddNode(tcStr, "HP30", "idEstrangeiro", 5, 20, 1, dest.idEstrangeiro));
    } else {
        const std::string documento = fiscstr::ApenasNumeros(dest.CNPJCPF);
        // Same length rule as GerarDocumentoPessoa, under the recipient's IDs HP28 and HP29.
        if (documento.size() == 14) {
            Anexar(*no, AddNode(tcStr, "HP28", "CNPJ", 14, 14, 1, documento, "CNPJ(MF)"));
            if (!ValidarCNPJ(documento)) wAlerta("HP28", "CNPJ", "CNPJ(MF)", ERR_MSG_INVALIDO);
        } else {
            Anexar(*no, AddNode(tcStr, "HP29", "CPF", 11, 11, 1, documento, "CPF"));
            if (!ValidarCPF(documento)) wAlerta("HP29", "CPF", "CPF", ERR_MSG_INVALIDO);
        }
    }
    // Chosen before the move below. For an NF-e the amounts go inside dest; otherwise they go into
    // detEvento after dest. The reference is taken while no still owns the node, since no is empty
    // once moved.
    TFiscXmlNode& valores = nfe ? *no : det;
    // IE belongs to dest only for an NF-e.
    if (nfe) Anexar(*no, AddNode(tcStr, "HP31", "IE", 2, 14, 0, dest.IE));
    det.AppendChild(std::move(no));
    Anexar(valores, AddNode(tcDe2, "HP32", "vNF", 1, 15, 1, d.vNF, "Valor Total do DF-e"));
    Anexar(valores, AddNode(tcDe2, "HP33", "vICMS", 1, 15, 1, d.vICMS, "Valor do ICMS"));
    // vST is written only for an NF-e.
    if (nfe)
        Anexar(valores, AddNode(tcDe2, "HP34", "vST", 1, 15, 1, d.vST, "Valor TOTAL Icms substituição Tributária"));
}

std::unique_ptr<TFiscXmlNode> TEventoNFe::GerarDetPag(const TdetPagCollectionItem& pag) {
    auto no = CreateElement("detPag");
    Anexar(*no, AddNode(tcStr, "P22", "indPag", 1, 1, 0, IndPagToStr(pag.indPag), "Indicador da forma de pagamento"));
    Anexar(*no, AddNode(tcStr, "P23", "tPag", 2, 2, 1, FormaPagamentoToStr(pag.tPag), "Forma de Pagamento"));
    Anexar(*no, AddNode(tcStr, "P24", "xPag", 2, 60, 0, pag.xPag, "Descrição da forma de Pagamento"));
    Anexar(*no, AddNode(tcDe2, "P25", "vPag", 1, 15, 1, pag.vPag, "Valor do Pagamento"));
    Anexar(*no, AddNode(tcDat, "P26", "dPag", 10, 10, 1, pag.dPag, "Data de pagamento do Documento de Arrecadação"));
    // The transaction group is written when either CNPJPag or UFPag is filled. Both are then
    // written, even if one of them is empty.
    if (!pag.CNPJPag.empty() || !pag.UFPag.empty()) {
        Anexar(*no, AddNode(tcStr, "P28", "CNPJPag", 14, 14, 1, pag.CNPJPag, "CNPJ Transacional do Pagamento"));
        Anexar(*no, AddNode(tcStr, "P29", "UFPag", 2, 2, 1, pag.UFPag,
                            "UF do CNPJ do estabelecimento onde o pagamento foi processado/transacionado/recebido"));
        Anexar(*no, AddNode(tcStr, "P30", "CNPJIF", 14, 14, 0, pag.CNPJIF,
                            "CNPJ da instituição financeira, de pagamento, adquirente ou subadquirente."));
        Anexar(*no, AddNode(tcStr, "P31", "tBand", 2, 2, 0, BandeiraCartaoToStr(pag.tBand),
                            "Bandeira da Operadora de Cartão"));
        Anexar(*no, AddNode(tcStr, "P32", "cAut", 1, 128, 0, pag.cAut, "Número da Autorização"));
    }
    // The receiver group follows the same rule on CNPJReceb and UFReceb.
    if (!pag.CNPJReceb.empty() || !pag.UFReceb.empty()) {
        Anexar(*no, AddNode(tcStr, "P28", "CNPJReceb", 14, 14, 1, pag.CNPJReceb, "CNPJ do beneficiário do pagamento"));
        Anexar(*no, AddNode(tcStr, "P29", "UFReceb", 2, 2, 1, pag.UFReceb,
                            "UF do CNPJ do estabelecimento beneficiário do pagamento."));
    }
    return no;
}

std::string TEventoNFe::ObterNomeArquivo(TFiscTipoEvento tpEvento) const {
    // The batch number names the CCe, cancellation and manifestation files; for example, idLote 12
    // with teCCe gives "12-cce.xml".
    const std::string lote = std::to_string(idLote);
    // Names from the key keep only its digits.
    const std::string chave = Evento.Count() > 0 ? fiscstr::ApenasNumeros(Evento[0].InfEvento.chNFe) : std::string();
    // Key-based names use only the first event's key. With an empty list they begin with "-", as
    // in "-ped-epec.xml".
    switch (tpEvento) {
    case teCCe: return lote + "-cce.xml";
    case teCancelamento:
    case teCancSubst: return lote + "-can-eve.xml";
    case teManifDestConfirmacao:
    case teManifDestCiencia:
    case teManifDestDesconhecimento:
    case teManifDestOperNaoRealizada: return lote + "-man-des.xml";
    case teEPECNFe: return chave + "-ped-epec.xml";
    case tePedProrrog1:
    case tePedProrrog2: return chave + "-ped-prorr.xml";
    case teCanPedProrrog1:
    case teCanPedProrrog2: return chave + "-can-prorr.xml";
    case teComprEntregaNFe: return chave + "-comp-entr.xml";
    case teCancComprEntregaNFe: return chave + "-can-entr.xml";
    case teAtorInteressadoNFe: return chave + "-ator-inter.xml";
    // Every type without a case here raises EventoException, including all the tax-reform types.
    default: throw EventoException("Obter nome do arquivo de Evento não Implementado!");
    }
}

namespace {

// One entry of a reform list: element `nome` with attribute nItem, then the
// amounts and groups the caller appends.
template <class Item>
No Entrada(TEventoNFe& w, const char* nome, const Item& item) {
    auto no = w.CreateElement(nome);
    // Item only needs an nItem member. The caller owns the returned node and appends it to det
    // after filling it.
    no->SetAttribute("nItem", std::to_string(item.nItem));
    return no;
}

}  // namespace

// The tax-reform events: a head of the author (with the P or the mixed IDs)
// and the lists of items each kind reports.
void TEventoNFe::GerarGruposReforma(TFiscXmlNode& det, const TInfEvento& ev) {
    const TDetEvento& d = ev.detEvento;
    const TFiscTipoEvento t = ev.tpEvento;
    // These six types write the author head under P20 to P22; the other reform types use HP20,
    // HP21 and P22.
    const bool cabecalhoP = t == teImporALCZFM || t == tePerecPerdaRouboFurtoTranspContratFornec ||
                            t == teFornecNaoRealizPagAntec || t == teManifPedTransfCredIBSSucessao ||
                            t == teManifPedTransfCredCBSSucessao || t == teAtualizacaoDataPrevisaoEntrega;
    if (cabecalhoP) GerarCabecalhoAutor(det, d, "P20", "P21", "P22");
    else GerarCabecalhoAutor(det, d, "HP20", "HP21", "P22");

    // Writes both vIBS and vCBS as required under the given IDs, on an entry or inside a
    // gControleEstoque group.
    auto valores = [&](TFiscXmlNode& no, const char* idIBS, const char* idCBS, double vIBS, double vCBS) {
        Anexar(no, AddNode(tcDe2, idIBS, "vIBS", 1, 15, 1, vIBS));
        Anexar(no, AddNode(tcDe2, idCBS, "vCBS", 1, 15, 1, vCBS));
    };
    // gControleEstoque with a quantity (tcDe4) and its unit.
    auto estoque = [&](TFiscXmlNode& no, const char* idQ, const char* tagQ, int maxQ, double q, const char* idU,
                       const char* tagU, const std::string& u) {
        // Returns the appended group so a caller can add more inside it, as the supplier
        // perishment case does.
        TFiscXmlNode* g = no.AppendChild(CreateElement("gControleEstoque"));
        Anexar(*g, AddNode(tcDe4, idQ, tagQ, 1, maxQ, 1, q));
        Anexar(*g, AddNode(tcStr, idU, tagU, 1, 6, 1, u));
        return g;
    };
    // Every reform list shares a limit of 990 entries; going over it only adds an alert.
    auto limite = [&](int quantidade, const char* tag) { AlertaOcorrencias(quantidade, 990, tag); };

    switch (t) {
    case tePagIntegLibCredPresAdq:
        // indQuitacao is always written as "1"; this type takes nothing from the data beyond the
        // author head.
        Anexar(det, AddNode(tcStr, "P23", "indQuitacao", 1, 1, 1, "1"));
        break;
    case teImporALCZFM:
        for (const auto& i : d.gConsumoZFM) {
            auto no = Entrada(*this, "gConsumo", i);
            valores(*no, "P25", "P26", i.vIBS, i.vCBS);
            estoque(*no, "P28", "qtde", 15, i.gControleEstoque.qtde, "P29", "unidade", i.gControleEstoque.unidade);
            det.AppendChild(std::move(no));
        }
        limite(d.gConsumoZFM.Count(), "gConsumo");
        break;
    case tePerecPerdaRouboFurtoTranspContratFornec:
        for (const auto& i : d.gPerecimentoForn) {
            auto no = Entrada(*this, "gPerecimento", i);
            valores(*no, "P25", "P26", i.vIBS, i.vCBS);
            TFiscXmlNode* g = estoque(*no, "P28", "qPerecimento", 15, i.gControleEstoque.qPerecimento, "P29",
                                      "uPerecimento", i.gControleEstoque.uPerecimento);
            // Here vIBS and vCBS appear twice: on the entry under P25 and P26, and inside
            // gControleEstoque under P31 and P32.
            valores(*g, "P31", "P32", i.gControleEstoque.vIBS, i.gControleEstoque.vCBS);
            det.AppendChild(std::move(no));
        }
        limite(d.gPerecimentoForn.Count(), "gPerecimento");
        break;
    case teFornecNaoRealizPagAntec:
        for (const auto& i : d.gItemNaoFornecido) {
            auto no = Entrada(*this, "gItemNaoFornecido", i);
            valores(*no, "P24", "P25", i.vIBS, i.vCBS);
            estoque(*no, "P28", "qNaoFornecida", 14, i.gControleEstoque.qNaoFornecida, "P29", "uNaoFornecida",
                    i.gControleEstoque.uNaoFornecida);
            det.AppendChild(std::move(no));
        }
        limite(d.gItemNaoFornecido.Count(), "gItemNaoFornecido");
        break;
    case teSolicApropCredPres:
        for (const auto& i : d.gCredPres) {
            auto no = Entrada(*this, "gCredPres", i);
            Anexar(*no, AddNode(tcDe2, "HP22", "vBC", 1, 15, 1, i.vBC));
            // Walks gIBS then gCBS in that order. A group whose cCredPres is cpNenhum is left out,
            // so an entry may carry vBC alone.
            for (auto [tag, g] : {std::pair{"gIBS", &i.gIBS}, std::pair{"gCBS", &i.gCBS}}) {
                if (g->cCredPres == cpNenhum) continue;
                TFiscXmlNode* grupo = no->AppendChild(CreateElement(tag));
                Anexar(*grupo, AddNode(tcStr, "HP27", "cCredPres", 2, 2, 1, CCredPresToStr(g->cCredPres),
                                       "Código de Classificação do Crédito Presumido"));
                Anexar(*grupo, AddNode(tcDe2, "HP28", "pCredPres", 1, 7, 1, g->pCredPres));
                Anexar(*grupo, AddNode(tcDe2, "HP29", "vCredPres", 1, 15, 1, g->vCredPres));
            }
            det.AppendChild(std::move(no));
        }
        limite(d.gCredPres.Count(), "gCredPres");
        break;
    case teDestItemConsPessoal:
        for (const auto& i : d.gConsumo) {
            auto no = Entrada(*this, "gConsumo", i);
            valores(*no, "HP25", "HP26", i.vIBS, i.vCBS);
            estoque(*no, "HP28", "qConsumo", 15, i.gControleEstoque.qConsumo, "HP29", "uConsumo",
                    i.gControleEstoque.uConsumo);
            TFiscXmlNode* ref = no->AppendChild(CreateElement("DFeReferenciado"));
            Anexar(*ref, AddNode(tcStr, "HP31", "chaveAcesso", 1, 44, 1, i.DFeReferenciado.chaveAcesso));
            Anexar(*ref, AddNode(tcInt, "HP32", "nItem", 1, 3, 1, i.DFeReferenciado.nItem));
            det.AppendChild(std::move(no));
        }
        limite(d.gConsumo.Count(), "gConsumo");
        break;
    case tePerecPerdaRouboFurtoTranspContratAqu:
        for (const auto& i : d.gPerecimento) {
            auto no = Entrada(*this, "gPerecimento", i);
            valores(*no, "HP25", "HP26", i.vIBS, i.vCBS);
            estoque(*no, "HP28", "qPerecimento", 15, i.gControleEstoque.qPerecimento, "HP29", "uPerecimento",
                    i.gControleEstoque.uPerecimento);
            det.AppendChild(std::move(no));
        }
        limite(d.gPerecimento.Count(), "gPerecimento");
        break;
    case teAceiteDebitoApuracaoNotaCredito:
        // The same indAceitacao field is written as its integer value here, but as an 8-character
        // text for the succession transfer types below.
        Anexar(det, AddNode(tcInt, "P23", "indAceitacao", 1, 2, 1, static_cast<int>(d.indAceitacao)));
        break;
    case teImobilizacaoItem:
        for (const auto& i : d.gImobilizacao) {
            auto no = Entrada(*this, "gImobilizacao", i);
            valores(*no, "HP25", "HP26", i.vIBS, i.vCBS);
            estoque(*no, "HP28", "qImobilizado", 15, i.gControleEstoque.qImobilizado, "HP29", "uImobilizado",
                    i.gControleEstoque.uImobilizado);
            det.AppendChild(std::move(no));
        }
        limite(d.gImobilizacao.Count(), "gImobilizacao");
        break;
    case teSolicApropCredCombustivel:
        for (const auto& i : d.gConsumoComb) {
            auto no = Entrada(*this, "gConsumoComb", i);
            valores(*no, "HP25", "HP26", i.vIBS, i.vCBS);
            estoque(*no, "HP28", "qComb", 15, i.gControleEstoque.qComb, "HP29", "uComb", i.gControleEstoque.uComb);
            det.AppendChild(std::move(no));
        }
        limite(d.gConsumoComb.Count(), "gConsumoComb");
        break;
    case teSolicApropCredBensServicos:
        for (const auto& i : d.gCredito) {
            auto no = Entrada(*this, "gCredito", i);
            Anexar(*no, AddNode(tcDe2, "HP25", "vCredIBS", 1, 15, 1, i.vCredIBS));
            Anexar(*no, AddNode(tcDe2, "HP26", "vCredCBS", 1, 15, 1, i.vCredCBS));
            det.AppendChild(std::move(no));
        }
        limite(d.gCredito.Count(), "gCredito");
        break;
    case teManifPedTransfCredIBSSucessao:
    case teManifPedTransfCredCBSSucessao:
        Anexar(det, AddNode(tcStr, "P23", "indAceitacao", 8, 8, 1, IndAceitacaoToStr(d.indAceitacao)));
        break;
    case teAtualizacaoDataPrevisaoEntrega:
        Anexar(det, AddNode(tcDat, "P23", "dPrevEntrega", 8, 8, 1, d.dPrevEntrega));
        break;
    // A type in the reform range with no case here keeps only descEvento and the author head.
    default:
        break;
    }
}
