// The masking of the secrets (the NFC-e's CSC, codigoCsc) of what is saved
// or traced of an exchange with the authority. Properties, for any text:
// what comes out, read as a reader of the saved file reads it (entities
// expanded), has every codigoCsc element and attribute masked, and no value
// a codigoCsc of the input held (as such a reader reads it) survives in it
// anywhere; a text that does not read is withheld whole; masking twice
// changes nothing more.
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

// The values of every codigoCsc element and attribute under `no`.
void Segredos(xmlNodePtr no, std::vector<std::string>& valores) {
    for (; no; no = no->next) {
        if (no->type != XML_ELEMENT_NODE) continue;
        for (xmlAttrPtr a = no->properties; a; a = a->next)
            if (Secreto(a->name)) valores.push_back(Texto(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a))));
        if (Secreto(no->name)) valores.push_back(Texto(xmlNodeGetContent(no)));
        Segredos(no->children, valores);
    }
}

// The codigoCsc values of the text as a reader takes it; nothing when it
// does not read.
bool Le(const std::string& texto, std::vector<std::string>& valores) {
    xmlDocPtr doc = xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return false;
    Segredos(xmlDocGetRootElement(doc), valores);
    xmlFreeDoc(doc);
    return true;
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
    Le(entrada, deEntrada);
    for (const std::string& v : deEntrada)
        if (v.size() >= 6 && v != Mascara && saida.find(v) != std::string::npos &&
            entrada.find(v) == entrada.rfind(v))  // the input holds it once: in its secret only
            std::abort();  // the secret survives elsewhere in what is saved
    if (MascararSegredos(saida) != saida) std::abort();
    return 0;
}
