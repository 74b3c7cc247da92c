/*
 * Builds and inspects XML-DSig Signature elements for fiscal documents. TSignature holds the four
 * variable values and writes them through its own TGerador, with the C14N, enveloped-signature and
 * RSA-SHA1 algorithms fixed. SignatureTemplate builds an empty element for a signer to fill, with
 * algorithms that follow the chosen digest. XmlEstaAssinado and ExtrairURI scan the raw text
 * without parsing it.
 */
#include "fiscal/xml/Signature.h"

#include <algorithm>
#include <string_view>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/xml/Gerador.h"

namespace {

// The trailing " /" makes the tag self-closing once the caller appends ">". For example,
// "DigestMethod" + Algoritmo(CSha1) + ">" gives a DigestMethod element with no content.
std::string Algoritmo(const char* uri) { return std::string(" Algorithm=\"") + uri + "\" /"; }

} // namespace

TSignature::TSignature() : FGerador(std::make_unique<TGerador>()) {}

TSignature::~TSignature() = default;

// Delegating to the default constructor gives the copy its own generator. Only the four values are
// copied, not the other object's generated text.
TSignature::TSignature(const TSignature& other) : TSignature() { Assign(other); }

TSignature& TSignature::operator=(const TSignature& other) {
    Assign(other);
    return *this;
}

void TSignature::Clear() {
    URI.clear();
    DigestValue.clear();
    SignatureValue.clear();
    X509Certificate.clear();
}

bool TSignature::operator==(const TSignature& other) const {
    return URI == other.URI && DigestValue == other.DigestValue && SignatureValue == other.SignatureValue &&
           X509Certificate == other.X509Certificate;
}

void TSignature::Assign(const TSignature& source) {
    URI = source.URI;
    DigestValue = source.DigestValue;
    SignatureValue = source.SignatureValue;
    X509Certificate = source.X509Certificate;
}

bool TSignature::GerarXML() {
    TGerador& g = *FGerador;
    // Clearing the text and the alerts makes each call start empty, so the result reflects only
    // this run.
    g.ArquivoFormatoXML.clear();
    g.ListaDeAlertas.clear();
    g.Opcoes.TagVaziaNoFormatoResumido = false;
    g.SetIgnorarTagIdentacao(std::string("|Reference URI=|SignatureMethod Algorithm=|Transform Algorithm=\"") +
                             CC14N + "\"|/Transforms|/Reference|");
    g.wGrupo(std::string("Signature xmlns=\"") + CXmlDSigNamespace + "\"", "XS01");
    g.wGrupo("SignedInfo", "XS02");
    g.wGrupo("CanonicalizationMethod" + Algoritmo(CC14N), "XS03", false);
    g.wGrupo("SignatureMethod" + Algoritmo(CRsaSha1), "XS05", false);
    // The URI is written exactly as stored, with no "#" added, unlike in SignatureTemplate.
    g.wGrupo("Reference URI=\"" + URI + "\"", "XS07");
    g.wGrupo("Transforms", "XS10");
    g.wGrupo("Transform" + Algoritmo(CEnvelopedSignature), "SX12", false);
    g.wGrupo("Transform" + Algoritmo(CC14N), "SX12", false);
    g.wGrupo("/Transforms");
    g.wGrupo("DigestMethod" + Algoritmo(CSha1), "XS15", false);
    g.wCampo(tcStr, "XS17", "DigestValue", 0, 999, 1, DigestValue, "Digest Value", false);
    g.wGrupo("/Reference");
    g.wGrupo("/SignedInfo");
    g.wCampo(tcStr, "XS18", "SignatureValue", 0, 999, 1, SignatureValue, "Signature Value", false);
    g.wGrupo("KeyInfo", "XS19");
    g.wGrupo("X509Data", "XS20");
    g.wCampo(tcStr, "XS21", "X509Certificate", 0, 999, 1, X509Certificate, "X509 Certificate", false);
    g.wGrupo("/X509Data");
    g.wGrupo("/KeyInfo");
    g.wGrupo("/Signature");
    // Any alert raised by a field write makes the result false, even though the text is still
    // produced.
    return g.ListaDeAlertas.empty();
}

bool XmlEstaAssinado(const std::string& xml) {
    static constexpr std::string_view marca = "signature";
    const std::string_view texto = xml;
    // Each "<" is tried in turn. Near the end, substr yields fewer characters than the mark, and
    // the four-iterator std::equal then fails on the length mismatch. A prefixed "<ds:Signature"
    // does not match, but "<SignatureValue" does, because only the nine characters after "<" are
    // compared.
    for (size_t p = texto.find('<'); p != std::string_view::npos; p = texto.find('<', p + 1)) {
        const std::string_view nome = texto.substr(p + 1, marca.size());
        if (std::equal(nome.begin(), nome.end(), marca.begin(), marca.end(), [](char c, char m) {
                // Only ASCII A-Z is lowered; the mark is already lowercase.
                return (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == m;
            }))
            return true;
    }
    return false;
}

std::string SignatureTemplate(const std::string& URI, bool AddX509Data, const std::string& IdSignature,
                              TSSLDgst Digest, const std::string& IdSignatureValue) {
    // Any digest other than SHA256 or SHA512, such as dgstMD5, falls back to the RSA-SHA1 and SHA1
    // pair.
    const char* metodo = Digest == dgstSHA256 ? CRsaSha256 : Digest == dgstSHA512 ? CRsaSha512 : CRsaSha1;
    const char* resumo = Digest == dgstSHA256 ? CSha256 : Digest == dgstSHA512 ? CSha512 : CSha1;
    // IdSignature is inserted as is, right after the namespace's closing quote, so it must carry
    // its own leading space.
    std::string r = std::string("<Signature xmlns=\"") + CXmlDSigNamespace + "\"" + IdSignature + ">";
    r += "<SignedInfo><CanonicalizationMethod" + Algoritmo(CC14N) + ">";
    r += "<SignatureMethod" + Algoritmo(metodo) + ">";
    // An empty URI gives URI=""; "NFe1" gives URI="#NFe1".
    r += "<Reference URI=\"" + (URI.empty() ? std::string() : "#" + URI) + "\">";
    r += "<Transforms><Transform" + Algoritmo(CEnvelopedSignature) + "><Transform" + Algoritmo(CC14N) +
         "></Transforms>";
    r += "<DigestMethod" + Algoritmo(resumo) + "><DigestValue></DigestValue></Reference></SignedInfo>";
    r += "<SignatureValue" + IdSignatureValue + "></SignatureValue><KeyInfo>";
    // Without X509Data, KeyInfo is written empty.
    if (AddX509Data) r += "<X509Data><X509Certificate></X509Certificate></X509Data>";
    return r + "</KeyInfo></Signature>";
}

std::string ExtrairURI(const std::string& xml, const std::string& tag, const std::string& atributo) {
    std::string nome = atributo.empty() ? "Id" : atributo;
    size_t inicio = 0;
    if (!tag.empty()) {
        inicio = xml.find("<" + tag);
        if (inicio == std::string::npos) return {};
    }
    // The search starts at the tag but is not bounded by the tag's end. The first "Id=" at or
    // after the tag is used, wherever it lies.
    size_t p = xml.find(nome + "=", inicio);
    if (p == std::string::npos) return {};
    // Only double quotes are recognised. For example, with <infNFe Id="NFe1">, a1 is the quote
    // after "=", a2 is the next quote, and the result is "NFe1".
    size_t a1 = xml.find('"', p + 2);
    if (a1 == std::string::npos) throw EFiscDFeException("Não encontrei inicio do URI: aspas inicial");
    size_t a2 = xml.find('"', a1 + 1);
    if (a2 == std::string::npos) throw EFiscDFeException("Não encontrei inicio do URI: aspas final");
    return xml.substr(a1 + 1, a2 - a1 - 1);
}
