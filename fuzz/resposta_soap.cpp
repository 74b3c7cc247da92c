// An answer of the authority as a web service takes it: the SOAP envelope,
// its result element cut out and read (the service status, whose reading is
// the one every service shares). Property: an answer is refused whole or
// taken whole: when the service takes an answer in UTF-8 (other bytes are
// read as Windows-1252 by design), the envelope read by libxml2 holds one
// status answer (retConsStatServ) whose cStat is written as exactly the
// number the service took.
#include <libxml/parser.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/services/FiscNFe.h"
#include "fiscal/services/FiscNFeStatusServico.h"
#include "platform/Utf8.h"
#include "EntradaFuzz.h"

namespace {

// The service's own treatment of an answer, reached as the exchange reaches it.
struct TStatusFuzz : TNFeStatusServico {
    using TNFeStatusServico::TNFeStatusServico;
    bool Trata(const std::string& resposta) {
        RetornoWS = resposta;
        return TratarResposta();
    }
};

void Procura(xmlNodePtr no, const char* nome, std::vector<xmlNodePtr>& achados) {
    for (; no; no = no->next) {
        if (no->type != XML_ELEMENT_NODE) continue;
        if (xmlStrEqual(no->name, BAD_CAST nome)) achados.push_back(no);
        Procura(no->children, nome, achados);
    }
}

std::string Conteudo(xmlNodePtr no) {
    xmlChar* t = xmlNodeGetContent(no);
    std::string r = t ? reinterpret_cast<const char*>(t) : "";
    xmlFree(t);
    return r;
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
    try {
        servico.Trata(resposta);
    } catch (const EFiscDFeException&) {
        return 0;  // refused whole
    }
    if (!utf8::IsValid(resposta)) return 0;
    xmlDocPtr doc = xmlReadMemory(resposta.data(), static_cast<int>(resposta.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) std::abort();  // taken from an envelope that does not read
    std::vector<xmlNodePtr> respostas;
    Procura(xmlDocGetRootElement(doc), "retConsStatServ", respostas);
    std::vector<xmlNodePtr> cStat;
    if (respostas.size() == 1) Procura(respostas[0]->children, "cStat", cStat);
    const std::string lido = cStat.size() == 1 ? Conteudo(cStat[0]) : std::string("?");
    xmlFreeDoc(doc);
    if (respostas.size() != 1) std::abort();  // none, or which one was taken?
    if (lido != std::to_string(servico.cStat)) std::abort();  // another status than the one written
    return 0;
}
