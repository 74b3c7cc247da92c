// The service-status answer (retConsStatServ). The reader never raises.
// Properties: the status of an answer read is there and is the schema's
// three digits exactly as written, no sign, no blank (" 107" is no status);
// another integer field (state, average time) read as the number N is
// written as N (blanks around it aside): nothing of the text is dropped to
// make another number, since "1x07" read as 107 would be taken for
// "service running". An answer read is the NF-e's: its root and status are
// in that namespace.
#include <cstdlib>
#include <string>

#include "fiscal/nfe/FiscDFeComum.RetConsStatServ.h"
#include "platform/Utf8.h"
#include "EntradaFuzz.h"
#include "XmlFuzz.h"

namespace {

std::string Aparado(xmlNodePtr no) {
    std::string r = Conteudo(no);
    const auto branco = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!r.empty() && branco(r.back())) r.pop_back();
    std::size_t i = 0;
    while (i < r.size() && branco(r[i])) ++i;
    return r.substr(i);
}

// The field holds `valor` as written: the number's digits, or no text for 0.
bool Escrito(xmlNodePtr raiz, const char* nome, int valor) {
    const std::string texto = Aparado(Filho(raiz, nome));
    if (texto.empty()) return valor == 0;
    std::size_t i = texto[0] == '+' || texto[0] == '-' ? 1 : 0;
    while (i + 1 < texto.size() && texto[i] == '0') ++i;  // leading zeros
    const std::string digitos = (texto[0] == '-' ? "-" : "") + texto.substr(i);
    return digitos == std::to_string(valor) || (valor == 0 && digitos == "-0");
}

// The status is there, three digits as written, and is the number read.
bool StatusEscrito(xmlNodePtr raiz, int valor) {
    const xmlNodePtr no = Filho(raiz, "cStat");
    if (!no) return false;
    const std::string texto = Conteudo(no);
    if (texto.size() != 3) return false;
    for (char c : texto)
        if (c < '0' || c > '9') return false;
    return std::stoi(texto) == valor;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    TRetConsStatServ r;
    r.XmlRetorno = TextoFuzz(dados, tamanho);
    if (!r.LerXml() || !utf8::IsValid(r.XmlRetorno)) return 0;
    const XmlDoc doc = LeXml(r.XmlRetorno);
    if (!doc) return 0;
    xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
    if (!NoNamespaceNFe(raiz) || !NoNamespaceNFe(Filho(raiz, "cStat"))) std::abort();  // another namespace's answer
    if (!StatusEscrito(raiz, r.cStat) || !Escrito(raiz, "cUF", r.cUF) || !Escrito(raiz, "tMed", r.tMed))
        std::abort();  // a number the answer never wrote
    return 0;
}
