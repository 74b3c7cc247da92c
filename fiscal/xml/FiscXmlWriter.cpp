/*
 * Writes fiscal layouts as an element tree. AddNode formats each value through FormatarCampo and
 * passes what the formatter reports to wAlerta, which adds lines to ListaDeAlertas. It then
 * returns an unattached element, or null, for the caller to append. The options object comes from
 * the concrete writer's CriarOpcoes on first use and is read on every field. The CNPJ/CPF helpers
 * give the shared document routines two callables that lead back into AddNode and wAlerta.
 */
#include "fiscal/xml/FiscXmlWriter.h"

#include <utility>

#include "fiscal/xml/FiscCampoDocumento.h"
#include "fiscal/xml/FiscFormatoCampo.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/xml/FiscXmlRotinas.h"
#include "fiscal/xml/Signature.h"

namespace {

// Adapts AddNode to the field callable the shared CNPJ/CPF routines take, leaving ParseTextoXML
// and Atributo at their defaults; the lambda holds the writer by reference, so it must not outlive
// it.
auto CampoDe(TFiscXmlWriter& w) {
    return [&w](TFiscTipoCampo t, const std::string& id, const std::string& tag, int mn, int mx, int oc,
                const std::string& v, const std::string& d) { return w.AddNode(t, id, tag, mn, mx, oc, v, d); };
}

auto AlertaDe(TFiscXmlWriter& w) {
    return [&w](const std::string& id, const std::string& tag, const std::string& d, const std::string& a) {
        w.wAlerta(id, tag, d, a);
    };
}

} // namespace

TFiscXmlWriter::TFiscXmlWriter() : FDocument(std::make_unique<TFiscXmlDocument>()) {
    // Saves omit the XML declaration and apply XML_SAVE_NO_EMPTY; TomarDocumento carries these
    // flags over to each replacement document.
    FDocument->SetSaveOptions(XML_SAVE_NO_DECL | XML_SAVE_NO_EMPTY);
}

TFiscXmlWriter::~TFiscXmlWriter() = default;

std::unique_ptr<TFiscXmlDocument> TFiscXmlWriter::TomarDocumento() {
    auto novo = std::make_unique<TFiscXmlDocument>();
    novo->SetSaveOptions(FDocument->SaveOptions());
    // std::exchange returns the old document and installs the new one in one step, so the writer
    // never holds a null document.
    return std::exchange(FDocument, std::move(novo));
}

TFiscXmlWriterOptions& TFiscXmlWriter::Opcoes() {
    // Made lazily rather than in the constructor, because a pure virtual such as CriarOpcoes
    // cannot reach the derived class while the base is still being constructed.
    if (!FOpcoes) FOpcoes = CriarOpcoes();
    return *FOpcoes;
}

std::unique_ptr<TFiscXmlNode> TFiscXmlWriter::CreateElement(const std::string& AName, const std::string& ANamespace,
                                                            const std::string& APrefix) {
    // Example: PrefixoPadrao "ns" and AName "det" give "ns:det"; ANamespace and APrefix pass
    // through unchanged.
    std::string nome = PrefixoPadrao.empty() ? AName : PrefixoPadrao + ":" + AName;
    return FDocument->CreateElement(nome, ANamespace, APrefix);
}

std::unique_ptr<TFiscXmlNode> TFiscXmlWriter::AddNode(TFiscTipoCampo Tipo, std::string_view ID, std::string_view TAG,
                                                      int min, int max, int ocorrencias, const TFiscValor& valor,
                                                      std::string_view Descricao, bool ParseTextoXML,
                                                      std::string_view Atributo) {
    // A negative count skips the field entirely: no formatting, no alert, no element.
    if (ocorrencias < 0) return nullptr;
    std::string id = fiscstr::Trim(ID), tag = fiscstr::Trim(TAG), atributo = fiscstr::Trim(Atributo);
    TFiscXmlWriterOptions& op = Opcoes();
    TFiscRegrasCampo regras{op.DecimalChar, op.SuprimirDecimais, false};
    TFiscCampoFormatado campo = FormatarCampo(Tipo, valor, min, max, ocorrencias, regras);
    // A tcEsp field gets an extra invalid-content alert ahead of the general one from AlertaCampo,
    // which may be blank and is then dropped by wAlerta.
    if (Tipo == tcEsp && campo.ConteudoInvalido) wAlerta(id, tag, Descricao, ERR_MSG_INVALIDO);
    wAlerta(id, tag, Descricao, AlertaCampo(campo, ocorrencias, valor, regras));
    // In validate-only mode the alerts are kept but no element is built.
    if (op.SomenteValidar) return nullptr;
    // An empty required field still yields an empty element; an empty optional one yields null, so
    // callers must check before appending.
    if (ocorrencias == 1 && campo.Vazio) return CreateElement(tag);
    if (ocorrencias != 1 && campo.Vazio) return nullptr;
    auto node = CreateElement(tag);
    // A typed text goes as typed; only a text the writer composed itself
    // (the QR code in its CDATA wrapper) takes the CDATA rule of SetContent.
    if (ParseTextoXML)
        node->AppendText(FiltrarTextoXml(op.RetirarEspacos, campo.Texto, op.RetirarAcentos, true, op.QuebraLinha));
    else
        node->SetContent(campo.Texto);
    if (!atributo.empty()) {
        // Example: "versao=4.00" sets versao to "4.00"; text with no "=" becomes an attribute name
        // with an empty value.
        size_t igual = atributo.find('=');
        std::string nome = fiscstr::Trim(atributo.substr(0, igual));
        std::string conteudo = igual == std::string::npos ? std::string() : fiscstr::Trim(atributo.substr(igual + 1));
        node->SetAttribute(nome, conteudo);
    }
    return node;
}

std::unique_ptr<TFiscXmlNode> TFiscXmlWriter::AddNodeCNPJCPF(const std::string& ID1, const std::string& ID2,
                                                             const std::string& CNPJCPF, bool obrigatorio,
                                                             bool PreencheZeros) {
    return EscreverCampoCNPJCPF(ID1, ID2, CNPJCPF, obrigatorio, PreencheZeros, CampoDe(*this), AlertaDe(*this));
}

std::unique_ptr<TFiscXmlNode> TFiscXmlWriter::AddNodeCNPJ(const std::string& ID, const std::string& CNPJ, int cPais,
                                                          bool obrigatorio) {
    return EscreverCampoDocumentoPais(
        ID, "CNPJ", 14, "CNPJ(MF)", CNPJ, cPais, obrigatorio, [](const std::string& v) { return ValidarCNPJ(v); },
        CampoDe(*this), AlertaDe(*this));
}

void TFiscXmlWriter::wAlerta(std::string_view ID, std::string_view TAG, std::string_view Descricao,
                             std::string_view Alerta) {
    // Blank alerts are ignored; the tree writer keeps no group path, so LinhaAlerta gets an empty
    // one where TGerador passes FTagNivel.
    if (fiscstr::Trim(Alerta).empty()) return;
    ListaDeAlertas.push_back(LinhaAlerta(Opcoes().FormatoAlerta, "", std::string(ID), std::string(TAG),
                                         std::string(Descricao), std::string(Alerta)));
}

// Builds the Signature subtree in the fixed element order below. It calls the document's own
// CreateElement, so PrefixoPadrao never applies here, and only Signature is given the DSig
// namespace explicitly.
std::unique_ptr<TFiscXmlNode> TFiscXmlWriter::GerarSignature(const TSignature& signature) {
    TFiscXmlDocument& doc = *FDocument;
    auto comAlgoritmo = [&doc](const char* nome, const char* algoritmo) {
        auto n = doc.CreateElement(nome);
        n->SetAttribute("Algorithm", algoritmo);
        return n;
    };
    auto comTexto = [&doc](const char* nome, const std::string& texto) {
        auto n = doc.CreateElement(nome);
        n->SetContent(texto);
        return n;
    };
    auto sig = doc.CreateElement("Signature", CXmlDSigNamespace);
    TFiscXmlNode* info = sig->AddChild("SignedInfo");
    info->AppendChild(comAlgoritmo("CanonicalizationMethod", CC14N));
    info->AppendChild(comAlgoritmo("SignatureMethod", CRsaSha1));
    TFiscXmlNode* ref = info->AddChild("Reference");
    ref->SetAttribute("URI", signature.URI);
    TFiscXmlNode* transforms = ref->AddChild("Transforms");
    transforms->AppendChild(comAlgoritmo("Transform", CEnvelopedSignature));
    transforms->AppendChild(comAlgoritmo("Transform", CC14N));
    ref->AppendChild(comAlgoritmo("DigestMethod", CSha1));
    ref->AppendChild(comTexto("DigestValue", signature.DigestValue));
    sig->AppendChild(comTexto("SignatureValue", signature.SignatureValue));
    sig->AddChild("KeyInfo")->AddChild("X509Data")->AppendChild(comTexto("X509Certificate", signature.X509Certificate));
    return sig;
}
