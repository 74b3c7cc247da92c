// The DF-e distribution answer (retDistDFeInt) with its documents in gzip
// and Base64. A document that does not unpack raises EFiscDFeException.
// Property: a batch counted as read is whole: one document per docZip of an
// answer in UTF-8 (counted by libxml2 apart from the reader; other bytes are
// read as Windows-1252 by design), each unpacked to a
// non-empty text; a batch refused keeps none of its documents.
#include <libxml/parser.h>

#include <cstdlib>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/nfe/FiscNFe.RetDistDFeInt.h"
#include "platform/Utf8.h"
#include "EntradaFuzz.h"

namespace {

// The docZip elements of the answer, by local name, anywhere in it.
std::size_t DocZips(xmlNodePtr no) {
    std::size_t n = 0;
    for (; no; no = no->next) {
        if (no->type != XML_ELEMENT_NODE) continue;
        if (xmlStrEqual(no->name, BAD_CAST "docZip")) ++n;
        n += DocZips(no->children);
    }
    return n;
}

std::size_t DocZipsDoTexto(const std::string& texto) {
    xmlDocPtr doc = xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!doc) return 0;
    const std::size_t n = DocZips(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    TRetDistDFeInt r;
    r.XmlRetorno = TextoFuzz(dados, tamanho);
    bool lida = false;
    try {
        lida = r.LerXml();
    } catch (const EFiscDFeException&) {
        if (!r.docZip.empty()) std::abort();  // refused, and documents of it kept
        return 0;
    }
    if (!lida || !utf8::IsValid(r.XmlRetorno)) return 0;
    if (r.docZip.size() != DocZipsDoTexto(r.XmlRetorno)) std::abort();  // a document lost or invented
    for (const TDocZipDFe& d : r.docZip)
        if (d.XML.empty()) std::abort();  // counted as read, and nothing in it
    return 0;
}
