// The masking of the secrets (the NFC-e's CSC, codigoCsc) of what is saved
// or traced of an exchange with the authority. Properties, for any text:
// what comes out, read as a reader of the saved file reads it (entities
// expanded), has every codigoCsc element and attribute masked, and a value
// a codigoCsc of the input held (as such a reader reads it) appears in it no
// more often than in the rest of the input's document; a text that does
// not read is withheld whole; masking twice changes nothing more.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fiscal/xml/FiscMascaraSegredos.h"
#include "EntradaFuzz.h"

namespace {

constexpr const char* Mascara = "********";

bool Secreto(const xmlChar* nome) { return nome && xmlStrcasecmp(nome, BAD_CAST "codigoCsc") == 0; }

std::string Texto(xmlChar* t) {
    std::string r = t ? reinterpret_cast<const char*>(t) : "";
    xmlFree(t);
    return r;
}

// The values of every codigoCsc element and attribute under `no`, taken out
// of the tree.
void Segredos(xmlNodePtr no, std::vector<std::string>& valores) {
    for (xmlNodePtr proximo; no; no = proximo) {
        proximo = no->next;
        if (no->type != XML_ELEMENT_NODE) continue;
        for (xmlAttrPtr a = no->properties, b; a; a = b) {
            b = a->next;
            if (!Secreto(a->name)) continue;
            valores.push_back(Texto(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a))));
            xmlRemoveProp(a);
        }
        if (Secreto(no->name)) {
            valores.push_back(Texto(xmlNodeGetContent(no)));
            xmlUnlinkNode(no);
            xmlFreeNode(no);
            continue;
        }
        Segredos(no->children, valores);
    }
}

// The codigoCsc values of the text as a reader takes it, and the rest of the
// document without them (nor its document type); false when it does not read.
bool Le(const std::string& texto, std::vector<std::string>& valores, std::string* resto = nullptr) {
    xmlDocPtr doc = xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return false;
    Segredos(xmlDocGetRootElement(doc), valores);
    if (resto) {
        if (xmlDtdPtr dtd = xmlGetIntSubset(doc)) {
            xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(dtd));
            xmlFreeDtd(dtd);
        }
        xmlChar* saida = nullptr;
        int tamanho = 0;
        xmlDocDumpMemory(doc, &saida, &tamanho);
        *resto = Texto(saida);
    }
    xmlFreeDoc(doc);
    return true;
}

std::size_t Vezes(const std::string& texto, const std::string& parte) {
    std::size_t n = 0;
    for (std::size_t i = texto.find(parte); i != std::string::npos; i = texto.find(parte, i + 1)) ++n;
    return n;
}

bool Menciona(const std::string& texto) {
    std::string minusculas = texto;
    for (char& c : minusculas) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return minusculas.find("codigocsc") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string entrada = TextoFuzz(dados, tamanho);
    const std::string saida = MascararSegredos(entrada);
    if (!Menciona(entrada)) {
        if (saida != entrada) std::abort();  // nothing to mask, and changed
        return 0;
    }
    if (saida.starts_with("[conteúdo omitido: ")) return 0;  // withheld whole
    std::vector<std::string> deSaida;
    if (!Le(saida, deSaida)) std::abort();  // saved as a text that no longer reads
    for (const std::string& v : deSaida)
        if (v != Mascara) std::abort();  // a secret left in its place
    std::vector<std::string> deEntrada;
    std::string resto;
    Le(entrada, deEntrada, &resto);
    for (const std::string& v : deEntrada)
        if (v.size() >= 6 && v != Mascara && Vezes(saida, v) > Vezes(resto, v))
            std::abort();  // the secret survives where the document does not hold it but as a secret
    if (MascararSegredos(saida) != saida) std::abort();
    return 0;
}
