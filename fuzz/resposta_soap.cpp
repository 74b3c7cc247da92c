// An answer of the authority as a web service takes it: the SOAP envelope,
// its result element cut out and read (the service status, whose reading is
// the one every service shares). Property: an answer is refused whole or
// taken whole: when the service takes an answer in UTF-8 (other bytes are
// read as Windows-1252 by design), the envelope's SOAP Body read by libxml2
// (the Envelope's Body in its own namespace; a Header may say anything)
// holds one status answer (retConsStatServ) whose cStat is written as the
// schema writes a status, three or four digits ("053" too), of exactly the
// number the service took, both in the NF-e's namespace as the envelope
// declares it.
#include <cstdlib>
#include <string>
#include <vector>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/services/FiscNFe.h"
#include "fiscal/services/FiscNFeStatusServico.h"
#include "platform/Utf8.h"
#include "EntradaFuzz.h"
#include "XmlFuzz.h"

namespace {

// The service with its own treatment of an answer (RetornoWS) in reach.
struct TStatusFuzz : TNFeStatusServico {
    using TNFeStatusServico::TNFeStatusServico;
    using TNFeStatusServico::TratarResposta;
};

bool NamespaceSoap(xmlNodePtr no) {
    return no->ns && (xmlStrEqual(no->ns->href, BAD_CAST "http://www.w3.org/2003/05/soap-envelope") ||
                      xmlStrEqual(no->ns->href, BAD_CAST "http://schemas.xmlsoap.org/soap/envelope/"));
}

// The Body of the SOAP envelope the document is; null when it has none.
xmlNodePtr CorpoSoap(xmlDocPtr doc) {
    const xmlNodePtr envelope = xmlDocGetRootElement(doc);
    if (!envelope || !xmlStrEqual(envelope->name, BAD_CAST "Envelope") || !NamespaceSoap(envelope)) return nullptr;
    for (xmlNodePtr no = envelope->children; no; no = no->next)
        if (no->type == XML_ELEMENT_NODE && xmlStrEqual(no->name, BAD_CAST "Body") && no->ns &&
            xmlStrEqual(no->ns->href, envelope->ns->href))
            return no;
    return nullptr;
}

TFiscNFe& Componente() {
    static TFiscNFe nfe;
    return nfe;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string resposta = TextoFuzz(dados, tamanho);
    TStatusFuzz servico(Componente());
    servico.Clear();
    servico.RetornoWS = resposta;
    try {
        servico.TratarResposta();
    } catch (const EFiscDFeException&) {
        return 0;  // refused whole
    }
    if (!utf8::IsValid(resposta)) return 0;
    const XmlDoc doc = LeXml(resposta);
    if (!doc) std::abort();  // taken from an envelope that does not read
    std::vector<xmlNodePtr> respostas;
    const xmlNodePtr corpo = CorpoSoap(doc.get());
    if (!corpo) std::abort();  // taken from outside a SOAP Body
    Procura(corpo->children, "retConsStatServ", respostas);
    std::vector<xmlNodePtr> cStat;
    if (respostas.size() == 1) Procura(respostas[0]->children, "cStat", cStat);
    const std::string lido = cStat.size() == 1 ? Conteudo(cStat[0]) : std::string("?");
    if (respostas.size() != 1) std::abort();  // none, or which one was taken?
    if (!NoNamespaceNFe(respostas[0]) || (cStat.size() == 1 && !NoNamespaceNFe(cStat[0])))
        std::abort();  // taken from outside the NF-e's namespace
    const bool status = lido.size() >= 3 && lido.size() <= 4 && lido.find_first_not_of("0123456789") == std::string::npos;
    if (!status || std::stoi(lido) != servico.cStat) std::abort();  // another status than the one written
    return 0;
}
