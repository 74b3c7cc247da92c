// The DF-e distribution answer (retDistDFeInt) with its documents in gzip
// and Base64. A document that does not unpack raises EFiscDFeException.
// Property: a batch counted as read is whole: one document per docZip of an
// answer in UTF-8 (counted by libxml2 apart from the reader; other bytes are
// read as Windows-1252 by design), each unpacked to a
// non-empty text; a batch refused keeps none of its documents.
#include <cstdlib>
#include <vector>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/nfe/FiscNFe.RetDistDFeInt.h"
#include "platform/Utf8.h"
#include "EntradaFuzz.h"
#include "XmlFuzz.h"

namespace {

// The docZip elements of the answer, by local name, anywhere in it.
std::size_t DocZipsDoTexto(const std::string& texto) {
    const XmlDoc doc = LeXml(texto);
    if (!doc) return 0;
    std::vector<xmlNodePtr> docZips;
    Procura(xmlDocGetRootElement(doc.get()), "docZip", docZips);
    return docZips.size();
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
