/*
 * Drives the whole read. LerXml first checks that there is a target and loaded text, then reloads
 * the document and unwraps the authorised wrapper along with its protocol. It records the Id and
 * the layout version, and only then lets LerInfNFe walk the groups of infNFe in a fixed order. The
 * version must be set before that walk because the group readers gate fields through VersaoMinima.
 * Every typed helper finds its child through Filho and converts it through ObterConteudo. Valor,
 * Temporal and Competencia turn a conversion failure into ErroConversao, which names the field and
 * its text.
 */
#include "fiscal/nfe/FiscNFe.XmlReader.h"

#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/xml/FiscXmlAttribute.h"
#include "fiscal/xml/FiscXmlNode.h"
#include "fiscal/xml/FiscXmlRotinas.h"
#include "platform/Exception.h"

namespace {

// The element's name with its namespace prefix, as written in the text.
std::string NomeQualificado(const TFiscXmlNode& node) {
    // The name is compared as written, prefix included, so a root written as nfe:nfeProc gives
    // "nfe:nfeProc" and is not taken for the wrapper. A node in a default namespace has no prefix
    // and gives its bare name.
    xmlNodePtr n = node.XmlNode();
    if (n->ns && n->ns->prefix) return reinterpret_cast<const char*>(n->ns->prefix) + (":" + node.Name());
    return node.Name();
}

// The layout version as a number; raises EConvertError when it is none.
double LerVersao(const std::string& valor) {
    // Any text that DecimalDoTexto rejects, including empty text, raises here, so a document
    // without a usable version is never read further.
    if (std::optional<double> v = DecimalDoTexto(valor)) return *v;
    throw EConvertError("Valor inválido no atributo versao de infNFe: \"" + valor + "\"");
}

// The attribute's value as written (not trimmed); raises when it is missing.
std::string AtributoObrigatorio(const TFiscXmlNode& node, const std::string& nome) {
    // A missing attribute raises Exception rather than EConvertError; a present but empty
    // attribute returns an empty string.
    const TFiscXmlAttribute* a = node.Attributes().Items(nome);
    if (!a) throw Exception("Não encontrei o atributo: " + nome);
    return a->Content();
}

// Only the first occurrence of the piece is removed; text that does not contain it is returned
// unchanged.
std::string RemoverPrimeira(std::string texto, const std::string& trecho) {
    size_t p = texto.find(trecho);
    if (p != std::string::npos) texto.erase(p, trecho.size());
    return texto;
}

} // namespace

TNFeXmlReader::TNFeXmlReader(TNFe* AOwner) : NFe(AOwner) {}

bool TNFeXmlReader::LerXml() {
    if (!NFe) throw Exception("Destino não informado, informe a classe [TNFe] de destino.");
    if (Arquivo.empty()) throw Exception("Arquivo xml da Nfe não carregado.");
    // Clearing before loading lets a reused reader start from an empty document.
    Document().Clear();
    Document().LoadFromXml(Arquivo);

    const TFiscXmlNode* raiz = Document().Root();
    const TFiscXmlNode* documento = raiz;
    std::string nomeRaiz = NomeQualificado(*raiz);
    // In the wrapper case the protocol is read first, and the document to read becomes the
    // wrapper's NFe child; if that child is missing, LerXml returns after the protocol alone. Any
    // other root name is taken as the NFe element itself.
    if (nomeRaiz == "nfeProc" || nomeRaiz == "procNFe") {
        LerProtNFe(Filho(raiz, "protNFe"));
        documento = Filho(raiz, "NFe");
    }
    if (!documento) return true;

    const TFiscXmlNode* infNFe = Filho(documento, "infNFe");
    if (!infNFe) throw Exception("Arquivo xml incorreto.");
    NFe->infNFe.ID = AtributoObrigatorio(*infNFe, "Id");
    // Versao has to be assigned before LerInfNFe, because LerISSQNtot and LerPag test it through
    // VersaoMinima.
    NFe->infNFe.Versao = LerVersao(AtributoObrigatorio(*infNFe, "versao"));
    LerInfNFe(infNFe);
    LerInfNFeSupl(Filho(documento, "infNFeSupl"));
    LerSignature(Filho(documento, "Signature"), NFe->signature);
    return true;
}

// Groups whose reader takes infNFe itself (autXML, cobr, pag) search for their own elements; each
// det is read in document order.
void TNFeXmlReader::LerInfNFe(const TFiscXmlNode* infNFe) {
    LerIde(Filho(infNFe, "ide"));
    LerEmit(Filho(infNFe, "emit"));
    LerAvulsa(Filho(infNFe, "avulsa"));
    LerDest(Filho(infNFe, "dest"));
    LerLocal(Filho(infNFe, "retirada"), NFe->Retirada);
    LerLocal(Filho(infNFe, "entrega"), NFe->Entrega);
    LerAutXML(infNFe);
    for (const TFiscXmlNode* det : infNFe->Childrens().FindAll("det")) LerDet(det);
    LerTotal(Filho(infNFe, "total"));
    LerTransp(Filho(infNFe, "transp"));
    LerCobr(infNFe);
    LerPag(infNFe);
    LerInfIntermed(Filho(infNFe, "infIntermed"));
    LerInfAdic(Filho(infNFe, "infAdic"));
    LerExporta(Filho(infNFe, "exporta"));
    LerCompra(Filho(infNFe, "compra"));
    LerCana(Filho(infNFe, "cana"));
    LerInfRespTec(Filho(infNFe, "infRespTec"));
    LerAgropecuario(Filho(infNFe, "agropecuario"));
}

void TNFeXmlReader::LerProtNFe(const TFiscXmlNode* protNFe) {
    // protNFe may be null, and infProt is matched in any namespace.
    const TFiscXmlNode* infProt = protNFe ? protNFe->Childrens().FindAnyNs("infProt") : nullptr;
    if (!infProt) return;
    TProcNFe& p = NFe->procNFe;
    p.tpAmb = Codigo(infProt, "tpAmb", StrToTpAmb);
    p.verAplic = Texto(infProt, "verAplic");
    p.chNFe = Texto(infProt, "chNFe");
    p.dhRecbto = DataHora(infProt, "dhRecbto");
    p.nProt = Texto(infProt, "nProt");
    p.digVal = Texto(infProt, "digVal");
    p.cStat = Inteiro(infProt, "cStat");
    p.xMotivo = Texto(infProt, "xMotivo");
    p.cMsg = Inteiro(infProt, "cMsg");
    p.xMsg = Texto(infProt, "xMsg");
}

void TNFeXmlReader::LerInfNFeSupl(const TFiscXmlNode* infNFeSupl) {
    if (!infNFeSupl) return;
    // A QR-code text written inside a CDATA wrapper comes back bare.
    NFe->infNFeSupl.qrCode = RemoverPrimeira(RemoverPrimeira(Texto(infNFeSupl, "qrCode"), "<![CDATA["), "]]>");
    NFe->infNFeSupl.urlChave = Texto(infNFeSupl, "urlChave");
}

// ---- typed fields

EConvertError TNFeXmlReader::ErroConversao(const std::string& nome, const std::string& texto) {
    return EConvertError("Valor inválido no campo " + nome + ": \"" + texto + "\"");
}

const TFiscXmlNode* TNFeXmlReader::Filho(const TFiscXmlNode* pai, const std::string& nome) {
    // A null parent gives null, so chained lookups yield null instead of dereferencing.
    return pai ? pai->Childrens().Find(nome) : nullptr;
}

std::string TNFeXmlReader::Texto(const TFiscXmlNode* pai, const std::string& nome) const {
    return ObterConteudo(Filho(pai, nome), tcStr).AsString();
}

int TNFeXmlReader::Inteiro(const TFiscXmlNode* pai, const std::string& nome) const {
    // The 64-bit value is narrowed to int by the cast; a value beyond int's range is not rejected
    // here.
    return static_cast<int>(ObterConteudo(Filho(pai, nome), tcInt).AsInt64());
}

double TNFeXmlReader::Decimal(const TFiscXmlNode* pai, const std::string& nome) const {
    return ObterConteudo(Filho(pai, nome), tcDe10).AsDouble();
}

// An amount beyond what the model's money type holds cannot be stored.
Currency TNFeXmlReader::Valor(const TFiscXmlNode* pai, const std::string& nome) const {
    // Zero returns a default Currency without calling FromDouble; on a failure the field's text is
    // read again so that the error shows it as written.
    double v = Decimal(pai, nome);
    if (v == 0) return Currency();
    try {
        return Currency::FromDouble(v);
    } catch (const EConvertError&) {
        throw ErroConversao(nome, Texto(pai, nome));
    }
}

TDateTime TNFeXmlReader::Data(const TFiscXmlNode* pai, const std::string& nome) const {
    return Temporal(pai, nome, tcDat);
}

TDateTime TNFeXmlReader::DataHora(const TFiscXmlNode* pai, const std::string& nome) const {
    return Temporal(pai, nome, tcDatHor);
}

TDateTime TNFeXmlReader::Hora(const TFiscXmlNode* pai, const std::string& nome) const {
    return Temporal(pai, nome, tcHor);
}

TDateTime TNFeXmlReader::Temporal(const TFiscXmlNode* pai, const std::string& nome, TFiscTipoCampo tipo) const {
    const TFiscXmlNode* node = Filho(pai, nome);
    // Only EConvertError is translated into the field error; any other exception passes through
    // unchanged.
    try {
        return ObterConteudo(node, tipo).AsDateTime();
    } catch (const EConvertError&) {
        throw ErroConversao(nome, Texto(pai, nome));
    }
}

TDateTime TNFeXmlReader::Competencia(const TFiscXmlNode* pai, const std::string& nome) const {
    std::string t = Texto(pai, nome);
    // The text must be seven characters long, have '-' at index 4 and contain six digits in all;
    // for example "1234-56" passes, while "12345-6" fails on index 4. A malformed text and a text
    // TextoParaData rejects both reach the same ErroConversao, and an empty or absent field raises
    // too.
    bool anoMes = t.size() == 7 && t[4] == '-' && fiscstr::ApenasNumeros(t).size() == 6;
    try {
        if (anoMes) return TextoParaData(t + "-01", "YYYY-MM-DD");
    } catch (const EConvertError&) {
    }
    throw ErroConversao(nome, t);
}
