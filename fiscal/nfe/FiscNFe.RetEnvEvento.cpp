/*
 * Fills TRetEventoNFe from XmlRetorno: LerXml hands the parsed root to LerRaiz, which picks what
 * to read by the root's local name and then reads a Signature if the root has one. LerCabecalho
 * reads the batch header and turns each retEvento/infEvento into a new entry of retEvento through
 * LerResultado. LerEvento reads the event itself and hands detEvento to LerDetalhes, which ends
 * with LerGruposReforma. The reform groups are chosen by InfEvento.tpEvento, so LerEvento must
 * read tpEvento before it reads detEvento. A required element that is missing raises
 * EFiscException through FilhoObrigatorio.
 */
#include "fiscal/nfe/FiscNFe.RetEnvEvento.h"

#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/nfe/FiscNFe.LeituraRetorno.h"
#include "fiscal/xml/FiscXmlNode.h"
#include "fiscal/xml/FiscXmlRotinas.h"

#include <regex>

using namespace EventoNFe;

namespace {

using LeituraRetorno::Filho;

// A child the reading descends into: its absence ends the reading.
const TFiscXmlNode& FilhoObrigatorio(const TFiscXmlNode& no, const char* nome) {
    const TFiscXmlNode* filho = Filho(&no, nome);
    // The message names the missing element and its parent's local name, for example "Elemento
    // infEvento não encontrado em evento".
    if (!filho) throw EFiscException("Elemento " + std::string(nome) + " não encontrado em " + no.LocalName());
    return *filho;
}

// The answer readers' typed reading, on elements given by reference; a
// missing parent reads as empty, like a missing element.
std::string Texto(const TFiscXmlNode* no, const char* nome) { return LeituraRetorno::Texto(no, nome); }
std::string Texto(const TFiscXmlNode& no, const char* nome) { return LeituraRetorno::Texto(&no, nome); }
int Inteiro(const TFiscXmlNode& no, const char* nome, size_t maximo) { return LeituraRetorno::Inteiro(&no, nome, maximo); }
// Status is required by default; LerCabecalho passes false for any root other than retEnvEvento.
int Status(const TFiscXmlNode& no, bool obrigatorio = true) { return LeituraRetorno::Status(&no, obrigatorio); }
int CodigoIBGE(const TFiscXmlNode& no, const char* nome) { return LeituraRetorno::CodigoIBGE(&no, nome); }

std::string Atributo(const TFiscXmlNode& no, const char* nome) { return LeituraRetorno::Atributo(&no, nome); }
// Date-times go through LeituraRetorno::DataHora, while Data below reads a plain date as tcDat
// instead.
TDateTime DataHoraComFuso(const TFiscXmlNode& no, const char* nome) { return LeituraRetorno::DataHora(&no, nome); }
// A field read as a typed value: one holding elements raises.
const TFiscXmlNode* Campo(const TFiscXmlNode* no, const char* nome) {
    const TFiscXmlNode* campo = Filho(no, nome);
    // The text is fetched only for the check inside TextoSimples and then dropped; the caller
    // converts the node itself.
    if (campo) LeituraRetorno::TextoSimples(*campo);
    return campo;
}
double Decimal(const TFiscXmlNode* no, const char* nome, TFiscTipoCampo tipo) {
    // Campo gives null for an absent field, and that null goes to ObterConteudoTag as it is.
    return ObterConteudoTag(Campo(no, nome), tipo).AsDouble();
}
double Decimal(const TFiscXmlNode& no, const char* nome, TFiscTipoCampo tipo) { return Decimal(&no, nome, tipo); }
Currency Valor(const TFiscXmlNode& no, const char* nome, TFiscTipoCampo tipo) {
    // Currency amounts pass through the double reading of Decimal before FromDouble builds the
    // Currency.
    return Currency::FromDouble(Decimal(no, nome, tipo));
}

TDateTime Data(const TFiscXmlNode& no, const char* nome) {
    return ObterConteudoTag(Campo(&no, nome), tcDat).AsDateTime();
}

// Lenient conversions: an unknown text gives the list's first value.
template <class E>
E Codigo(E (*conversor)(bool&, std::string_view), const std::string& texto) {
    // The converter sets the success flag, but it is never looked at, which is what makes the
    // conversion lenient.
    bool ok = false;
    return conversor(ok, texto);
}
// The same, leaving the field as it was when the text is empty.
template <class E>
void CodigoSeInformado(E& campo, E (*conversor)(bool&, std::string_view), const std::string& texto) {
    // An empty tpAmb leaves the header's taProducao default in place, while any non-empty text
    // replaces it, even an unknown one, which gives the list's first value.
    if (!texto.empty()) campo = Codigo(conversor, texto);
}

// "01" is cp01; anything that is not a listed number gives no code.
TcCredPres CodigoCredPres(const std::string& texto) {
    TcCredPres v = cpNenhum;
    int numero = 0;
    try {
        // std::stoi throws on text with no leading number or one out of int range, and both give
        // cpNenhum. For example, "abc" and "" give cpNenhum, and "14" parses but falls outside
        // cp01..cp13, so it gives cpNenhum too.
        numero = std::stoi(texto);
    } catch (const std::exception&) {
        return v;
    }
    // The parsed number becomes the enum value directly through the cast, so 5 gives the code
    // whose value is 5.
    return numero >= cp01 && numero <= cp13 ? static_cast<TcCredPres>(numero) : v;
}

}  // namespace

bool TRetEventoNFe::LerXml() {
    // The callback always answers true, so a false result comes from LerRetorno and not from this
    // reading.
    return LeituraRetorno::LerRetorno(XmlRetorno, [this](const TFiscXmlNode& raiz) {
        LerRaiz(raiz);
        return true;
    });
}

void TRetEventoNFe::LerRaiz(const TFiscXmlNode& raiz) {
    const std::string nome = raiz.LocalName();
    // A request or a processed event carries both the event and the header on the same root;
    // LerCabecalho reads versao again from this same root.
    if (nome == "procEventoNFe" || nome == "envEvento") {
        versao = Atributo(raiz, "versao");
        LerEvento(FilhoObrigatorio(FilhoObrigatorio(raiz, "evento"), "infEvento"));
        LerCabecalho(raiz);
    } else if (nome == "NFeDFe") {
        // In the protocol query's wrapper, the processed event sits two levels deep, as
        // procEventoNFe inside procEventoNFe. versao is read there, but LerCabecalho then reads
        // versao again from the NFeDFe root.
        const TFiscXmlNode& interno = FilhoObrigatorio(FilhoObrigatorio(raiz, "procEventoNFe"), "procEventoNFe");
        versao = Atributo(interno, "versao");
        LerEvento(FilhoObrigatorio(FilhoObrigatorio(interno, "evento"), "infEvento"));
        LerCabecalho(raiz);
    } else if (nome == "retEnvEvento") {
        LerCabecalho(raiz);
    } else if (nome == "evento") {
        LerEvento(FilhoObrigatorio(raiz, "infEvento"));
    }
    // This runs for every root, including names matched by none of the branches above. The two
    // FilhoObrigatorio chains only check that SignedInfo/Reference and KeyInfo/X509Data exist; a
    // Signature missing either raises before LerSignature fills signature.
    if (const TFiscXmlNode* assinatura = raiz.Childrens().Find("Signature")) {
        FilhoObrigatorio(FilhoObrigatorio(*assinatura, "SignedInfo"), "Reference");
        FilhoObrigatorio(FilhoObrigatorio(*assinatura, "KeyInfo"), "X509Data");
        LerSignature(assinatura, signature);
    }
}

void TRetEventoNFe::LerCabecalho(const TFiscXmlNode& no) {
    versao = Atributo(no, "versao");
    // idLote is read with 15 passed to Numero as its limit, which fits the int64 field.
    idLote = LeituraRetorno::Numero(&no, "idLote", 15);
    // When tpAmb is absent, the header keeps its default, unlike each result's tpAmb, which always
    // goes through the lenient conversion.
    CodigoSeInformado(tpAmb, StrToTpAmb, Texto(no, "tpAmb"));
    verAplic = Texto(no, "verAplic");
    cOrgao = CodigoIBGE(no, "cOrgao");
    // Only the batch's answer has a status of its own; a processed event or a
    // request does not.
    cStat = Status(no, no.LocalName() == "retEnvEvento");
    xMotivo = Texto(no, "xMotivo");
    // Every retEvento child, in any namespace, becomes one more entry. Entries from an earlier
    // LerXml stay, because the list is never cleared here.
    for (const TFiscXmlNode* ret : no.Childrens().FindAllAnyNs("retEvento"))
        LerResultado(FilhoObrigatorio(*ret, "infEvento"));
}

void TRetEventoNFe::LerResultado(const TFiscXmlNode& r) {
    // The entry is added before any field is read, so a result that raises midway still leaves its
    // entry, partly filled, in the list.
    TRetInfEvento& ret = retEvento.New().RetInfEvento;
    // The result's own XML, serialized without namespace prefixes, is kept in XML alongside the
    // parsed fields.
    ret.XML = SerializarSemPrefixos(r);
    ret.Id = Atributo(r, "Id");
    // An unknown tpAmb text, or none, gives the list's first value.
    ret.tpAmb = Codigo(StrToTpAmb, Texto(r, "tpAmb"));
    ret.verAplic = Texto(r, "verAplic");
    ret.cOrgao = CodigoIBGE(r, "cOrgao");
    ret.cStat = Status(r);
    ret.xMotivo = Texto(r, "xMotivo");
    // What a result is matched to its event by (key, type, sequence), only as
    // the schema writes it: a result is never given to an event whose fields
    // it only resembles.
    static const std::regex chave("[0-9]{44}"), tipo("[0-9]{6}"), sequencia("[1-9][0-9]?");
    ret.chNFe = LeituraRetorno::Forma(&r, "chNFe", chave, "uma chave de 44 dígitos");
    ret.tpEvento = Codigo(StrToTpEventoNFe, LeituraRetorno::Forma(&r, "tpEvento", tipo, "um tipo de evento de 6 dígitos"));
    ret.xEvento = Texto(r, "xEvento");
    const std::string seq = LeituraRetorno::Forma(&r, "nSeqEvento", sequencia, "uma sequência de 1 a 99 sem zero à esquerda");
    // An absent sequence reads as 0.
    ret.nSeqEvento = seq.empty() ? 0 : std::stoi(seq);
    ret.CNPJDest = Texto(r, "CNPJDest");
    // A CPF recipient lands in the same CNPJDest field when no CNPJDest is present.
    if (ret.CNPJDest.empty()) ret.CNPJDest = Texto(r, "CPFDest");
    ret.emailDest = Texto(r, "emailDest");
    ret.cOrgaoAutor = CodigoIBGE(r, "cOrgaoAutor");
    ret.dhRegEvento = DataHoraComFuso(r, "dhRegEvento");
    ret.nProt = Texto(r, "nProt");
    for (const TFiscXmlNode* pend : r.Childrens().FindAllAnyNs("chNFePend"))
        ret.chNFePend.New().ChavePend = fiscstr::Trim(LeituraRetorno::TextoSimples(*pend));
}

void TRetEventoNFe::LerEvento(const TFiscXmlNode& i) {
    InfEvento.id = Atributo(i, "Id");
    InfEvento.SetcOrgao(CodigoIBGE(i, "cOrgao"));
    InfEvento.tpAmb = Codigo(StrToTpAmb, Texto(i, "tpAmb"));
    InfEvento.CNPJ = LerCNPJCPF(&i);
    InfEvento.chNFe = Texto(i, "chNFe");
    InfEvento.dhEvento = DataHoraComFuso(i, "dhEvento");
    InfEvento.tpEvento = Codigo(StrToTpEventoNFe, Texto(i, "tpEvento"));
    // The event's sequence is read as an integer with 2 passed as its maximum, unlike the result's
    // sequence, which is checked against a pattern.
    InfEvento.nSeqEvento = Inteiro(i, "nSeqEvento", 2);
    InfEvento.versaoEvento = Texto(i, "verEvento");
    // detEvento is optional; without it the details keep their prior values, and no reform group
    // is read.
    if (const TFiscXmlNode* det = Filho(&i, "detEvento")) LerDetalhes(*det);
}

void TRetEventoNFe::LerDetalhes(const TFiscXmlNode& d) {
    TDetEvento& det = InfEvento.detEvento;
    // Every field is read whatever the event type, so fields this event lacks read as empty or
    // zero and overwrite what was there.
    det.descEvento = Texto(d, "descEvento");
    det.xCorrecao = Texto(d, "xCorrecao");
    det.SetxCondUso(Texto(d, "xCondUso"));
    det.nProt = Texto(d, "nProt");
    det.xJust = Texto(d, "xJust");
    det.cOrgaoAutor = CodigoIBGE(d, "cOrgaoAutor");
    // tpAutor, tpNF and tpAutorizacao keep their prior values when absent. tpMotivo, read with
    // Codigo further down, takes the list's first value instead.
    CodigoSeInformado(det.tpAutor, StrToTipoAutor, Texto(d, "tpAutor"));
    det.verAplic = Texto(d, "verAplic");
    det.dhEmi = DataHoraComFuso(d, "dhEmi");
    CodigoSeInformado(det.tpNF, StrToTipoNFe, Texto(d, "tpNF"));
    det.IE = Texto(d, "IE");
    det.dhEntrega = DataHoraComFuso(d, "dhEntrega");
    det.nDoc = Texto(d, "nDoc");
    det.xNome = Texto(d, "xNome");
    det.latGPS = Decimal(d, "latGPS", tcDe6);
    det.longGPS = Decimal(d, "longGPS", tcDe6);
    det.hashComprovante = Texto(d, "hashComprovante");
    det.dhHashComprovante = DataHoraComFuso(d, "dhHashComprovante");
    det.nProtEvento = Texto(d, "nProtEvento");
    det.idPedidoCancelado = Texto(d, "idPedidoCancelado");
    CodigoSeInformado(det.tpAutorizacao, StrToAutorizacao, Texto(d, "tpAutorizacao"));
    det.dhTentativaEntrega = DataHoraComFuso(d, "dhTentativaEntrega");
    det.nTentativa = Inteiro(d, "nTentativa", 3);
    det.tpMotivo = Codigo(StrToTpMotivo, Texto(d, "tpMotivo"));
    det.xJustMotivo = Texto(d, "xJustMotivo");
    det.hashTentativaEntrega = Texto(d, "hashTentativaEntrega");
    det.dhHashTentativaEntrega = DataHoraComFuso(d, "dhHashTentativaEntrega");
    if (const TFiscXmlNode* dest = Filho(&d, "dest")) LerDestinatario(*dest);
    // Only one autXML is looked up, so det.autXML gains at most one entry per reading.
    if (const TFiscXmlNode* aut = Filho(&d, "autXML")) det.autXML.New().CNPJCPF = LerCNPJCPF(aut);
    // Each itemPedido becomes one entry, with its quantity read through Valor into a Currency.
    for (const TFiscXmlNode* item : d.Childrens().FindAllAnyNs("itemPedido")) {
        TitemPedidoCollectionItem& novo = det.itemPedido.New();
        novo.numItem = Inteiro(*item, "numItem", 3);
        novo.qtdeItem = Valor(*item, "qtdeItem", tcDe4);
    }
    for (const TFiscXmlNode* pag : d.Childrens().FindAllAnyNs("detPag")) LerPagamento(*pag);
    // This runs last, after LerEvento has set the tpEvento it switches on.
    LerGruposReforma(d);
}

void TRetEventoNFe::LerDestinatario(const TFiscXmlNode& dest) {
    TDetEvento& det = InfEvento.detEvento;
    det.dest.UF = Texto(dest, "UF");
    det.dest.CNPJCPF = LerCNPJCPF(&dest);
    det.dest.idEstrangeiro = Texto(dest, "idEstrangeiro");
    det.dest.IE = Texto(dest, "IE");
    // The totals vNF, vICMS and vST sit inside dest in the XML, but they go to the detail's own
    // fields, not to det.dest.
    det.vNF = Valor(dest, "vNF", tcDe2);
    det.vICMS = Valor(dest, "vICMS", tcDe2);
    det.vST = Valor(dest, "vST", tcDe2);
}

void TRetEventoNFe::LerPagamento(const TFiscXmlNode& p) {
    TdetPagCollectionItem& pag = InfEvento.detEvento.detPag.New();
    pag.indPag = StrToIndicadorPagamento(Texto(p, "indPag"));
    CodigoSeInformado(pag.tPag, StrToFormaPagamento, Texto(p, "tPag"));
    pag.xPag = Texto(p, "xPag");
    pag.vPag = Valor(p, "vPag", tcDe2);
    // dPag is read as tcDat, a date with no time part.
    pag.dPag = Data(p, "dPag");
    pag.CNPJPag = Texto(p, "CNPJPag");
    pag.UFPag = Texto(p, "UFPag");
    pag.CNPJIF = Texto(p, "CNPJIF");
    CodigoSeInformado(pag.tBand, StrToBandeiraCartao, Texto(p, "tBand"));
    pag.cAut = Texto(p, "cAut");
    pag.CNPJReceb = Texto(p, "CNPJReceb");
    pag.UFReceb = Texto(p, "UFReceb");
}

namespace {

// The entries of one list of the reform events: each child of that name, its
// position (from 1) as nItem, and the two tax amounts.
template <class Lista, class Preencher>
void LerLista(const TFiscXmlNode& d, const char* nome, Lista& lista, Preencher preencher) {
    // nItem counts the entries from 1 in document order, whatever the XML numbers them; three
    // gConsumo children give 1, 2 and 3.
    int posicao = 0;
    for (const TFiscXmlNode* g : d.Childrens().FindAllAnyNs(nome)) {
        // Each group name feeds its own list, and only the event type decides which list is
        // filled.
        auto& item = lista.New();
        item.nItem = ++posicao;
        preencher(*g, item);
    }
}

template <class Item>
void LerValoresIBSCBS(const TFiscXmlNode& g, Item& item) {
    item.vIBS = Decimal(g, "vIBS", tcDe2);
    item.vCBS = Decimal(g, "vCBS", tcDe2);
}

void LerCredPres(const TFiscXmlNode* g, TgIBSgCBS& destino) {
    // An absent gIBS or gCBS leaves its destination as it was.
    if (!g) return;
    destino.cCredPres = CodigoCredPres(Texto(*g, "cCredPres"));
    destino.pCredPres = Decimal(*g, "pCredPres", tcDe2);
    destino.vCredPres = Decimal(*g, "vCredPres", tcDe2);
}

}  // namespace

void TRetEventoNFe::LerGruposReforma(const TFiscXmlNode& d) {
    TDetEvento& det = InfEvento.detEvento;
    // The stock group of an entry; absent, its fields read as empty.
    auto controle = [](const TFiscXmlNode& g) { return Filho(&g, "gControleEstoque"); };
    // Only the branch for the tpEvento read by LerEvento runs; any other type reads no group here.
    switch (InfEvento.tpEvento) {
    case teCancGenerico:
        // nProtEvento was already read by LerDetalhes, and a generic cancellation reads it again.
        det.tpEventoAut = Texto(d, "tpEventoAut");
        det.nProtEvento = Texto(d, "nProtEvento");
        break;
    case teImporALCZFM:
        LerLista(d, "gConsumo", det.gConsumoZFM, [&](const TFiscXmlNode& g, TgConsumoZFMCollectionItem& i) {
            LerValoresIBSCBS(g, i);
            i.gControleEstoque.qtde = Decimal(controle(g), "qtde", tcDe4);
            i.gControleEstoque.unidade = Texto(controle(g), "unidade");
        });
        break;
    case tePerecPerdaRouboFurtoTranspContratFornec:
        LerLista(d, "gPerecimento", det.gPerecimentoForn,
                 [&](const TFiscXmlNode& g, TgPerecimentoFornCollectionItem& i) {
                     LerValoresIBSCBS(g, i);
                     // The stock group is looked up once here. Its vIBS and vCBS are separate from
                     // the entry's own, which are read from g.
                     const TFiscXmlNode* c = controle(g);
                     i.gControleEstoque.qPerecimento = Decimal(c, "qPerecimento", tcDe4);
                     i.gControleEstoque.uPerecimento = Texto(c, "uPerecimento");
                     i.gControleEstoque.vIBS = Decimal(c, "vIBS", tcDe2);
                     i.gControleEstoque.vCBS = Decimal(c, "vCBS", tcDe2);
                 });
        break;
    case teFornecNaoRealizPagAntec:
        LerLista(d, "gItemNaoFornecido", det.gItemNaoFornecido,
                 [&](const TFiscXmlNode& g, TgItemNaoFornecidoCollectionItem& i) {
                     LerValoresIBSCBS(g, i);
                     i.gControleEstoque.qNaoFornecida = Decimal(controle(g), "qNaoFornecida", tcDe4);
                     i.gControleEstoque.uNaoFornecida = Texto(controle(g), "uNaoFornecida");
                 });
        break;
    case teSolicApropCredPres:
        LerLista(d, "gCredPres", det.gCredPres, [&](const TFiscXmlNode& g, TgCredPresCollectionItem& i) {
            i.vBC = Decimal(g, "vBC", tcDe2);
            LerCredPres(Filho(&g, "gIBS"), i.gIBS);
            LerCredPres(Filho(&g, "gCBS"), i.gCBS);
        });
        break;
    case teDestItemConsPessoal:
        LerLista(d, "gConsumo", det.gConsumo, [&](const TFiscXmlNode& g, TgConsumoCollectionItem& i) {
            LerValoresIBSCBS(g, i);
            i.gControleEstoque.qConsumo = Decimal(controle(g), "qConsumo", tcDe4);
            i.gControleEstoque.uConsumo = Texto(controle(g), "uConsumo");
            // The referenced document is optional; without it, DFeReferenciado keeps its prior
            // values.
            if (const TFiscXmlNode* ref = Filho(&g, "DFeReferenciado")) {
                i.DFeReferenciado.nItem = Inteiro(*ref, "nItem", 3);
                i.DFeReferenciado.chaveAcesso = Texto(*ref, "chaveAcesso");
            }
        });
        break;
    case tePerecPerdaRouboFurtoTranspContratAqu:
        LerLista(d, "gPerecimento", det.gPerecimento, [&](const TFiscXmlNode& g, TgPerecimentoCollectionItem& i) {
            LerValoresIBSCBS(g, i);
            i.gControleEstoque.qPerecimento = Decimal(controle(g), "qPerecimento", tcDe4);
            i.gControleEstoque.uPerecimento = Texto(controle(g), "uPerecimento");
        });
        break;
    // These three types share one field, indAceitacao, which is converted directly rather than
    // through the lenient helpers.
    case teAceiteDebitoApuracaoNotaCredito:
    case teManifPedTransfCredIBSSucessao:
    case teManifPedTransfCredCBSSucessao:
        det.indAceitacao = StrToIndAceitacao(Texto(d, "indAceitacao"));
        break;
    case teImobilizacaoItem:
        LerLista(d, "gImobilizacao", det.gImobilizacao, [&](const TFiscXmlNode& g, TgImobilizacaoCollectionItem& i) {
            LerValoresIBSCBS(g, i);
            i.gControleEstoque.qImobilizado = Decimal(controle(g), "qImobilizado", tcDe4);
            i.gControleEstoque.uImobilizado = Texto(controle(g), "uImobilizado");
        });
        break;
    case teSolicApropCredCombustivel:
        LerLista(d, "gConsumoComb", det.gConsumoComb, [&](const TFiscXmlNode& g, TgConsumoCombCollectionItem& i) {
            LerValoresIBSCBS(g, i);
            i.gControleEstoque.qComb = Decimal(controle(g), "qComb", tcDe4);
            i.gControleEstoque.uComb = Texto(controle(g), "uComb");
        });
        break;
    case teSolicApropCredBensServicos:
        LerLista(d, "gCredito", det.gCredito, [&](const TFiscXmlNode& g, TgCreditoCollectionItem& i) {
            i.vCredIBS = Decimal(g, "vCredIBS", tcDe2);
            i.vCredCBS = Decimal(g, "vCredCBS", tcDe2);
        });
        break;
    case teAtualizacaoDataPrevisaoEntrega:
        // The expected delivery date is read as tcDat, a date with no time part.
        det.dPrevEntrega = Data(d, "dPrevEntrega");
        break;
    default:
        break;
    }
}
