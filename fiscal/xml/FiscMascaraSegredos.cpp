#include "fiscal/xml/FiscMascaraSegredos.h"

#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/xml/FiscXmlDocument.h"

namespace {

constexpr const char* CNomeSegredo = "codigocsc";  // compared without case
constexpr const char* CMascara = "********";

bool Secreto(const xmlChar* nome) {
    return nome && fiscstr::Lower(reinterpret_cast<const char*>(nome)) == CNomeSegredo;
}

// Iterative walk: a deep document cannot exhaust the stack.
void Mascarar(xmlNodePtr raiz) {
    for (xmlNodePtr no = raiz; no;) {
        if (no->type == XML_ELEMENT_NODE) {
            for (xmlAttrPtr a = no->properties; a; a = a->next)
                if (Secreto(a->name)) xmlSetNsProp(no, a->ns, a->name, BAD_CAST CMascara);
            if (Secreto(no->name)) xmlNodeSetContent(no, BAD_CAST CMascara);
        }
        if (no->type == XML_ELEMENT_NODE && no->children) {
            no = no->children;
            continue;
        }
        while (no != raiz && !no->next) no = no->parent;
        no = no == raiz ? nullptr : no->next;
    }
}

}  // namespace

std::string MascararSegredos(const std::string& texto) {
    if (fiscstr::Lower(texto).find(CNomeSegredo) == std::string::npos) return texto;
    const std::string omitido =
        "[conteúdo omitido: " + std::to_string(texto.size()) + " bytes que não formam um XML legível]";
    TFiscXmlDocument documento;
    try {
        documento.LoadFromXml(texto);
    } catch (const std::exception&) {
        return omitido;
    }
    // A declaration of the document type may define the secret as an entity
    // and survive the masking of the elements: no message of the authority
    // carries one.
    if (documento.XmlDoc()->intSubset || documento.XmlDoc()->extSubset) return omitido;
    Mascarar(documento.Root()->XmlNode());
    documento.SetSaveOptions(XML_SAVE_AS_XML | (ObterDeclaracaoXML(texto).empty() ? XML_SAVE_NO_DECL : 0));
    return documento.Xml();
}
