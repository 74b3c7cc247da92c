#pragma once
// The secrets of an exchange with the authority (codigoCsc elements and
// attributes) as a reader of a saved file takes them, for the harnesses that
// check they never survive the masking.
#include <iconv.h>
#include <libxml/encoding.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "XmlFuzz.h"

namespace {

constexpr const char* Mascara = "********";
// How a text that cannot be masked is saved in its place.
constexpr const char* Omitido = "[conteúdo omitido: ";

bool Secreto(const xmlChar* nome) { return nome && xmlStrcasecmp(nome, BAD_CAST "codigoCsc") == 0; }

// The values of every codigoCsc element and attribute under `no`, taken out
// of the tree.
void Segredos(xmlNodePtr no, std::vector<std::string>& valores) {
    for (xmlNodePtr proximo; no; no = proximo) {
        proximo = no->next;
        if (no->type != XML_ELEMENT_NODE) continue;
        for (xmlAttrPtr a = no->properties, b; a; a = b) {
            b = a->next;
            if (!Secreto(a->name)) continue;
            valores.push_back(Conteudo(reinterpret_cast<xmlNodePtr>(a)));
            xmlRemoveProp(a);
        }
        if (Secreto(no->name)) {
            valores.push_back(Conteudo(no));
            xmlUnlinkNode(no);
            xmlFreeNode(no);
            continue;
        }
        Segredos(no->children, valores);
    }
}

// The codigoCsc values of the text as a reader takes it, and the rest of the
// document without them (nor its document type); false when it does not read.
// Entities are expanded here, as such a reader may expand them: a code an
// entity spells out is a code.
bool Le(const std::string& texto, std::vector<std::string>& valores, std::string* resto = nullptr) {
    const XmlDoc doc(xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) return false;
    Segredos(xmlDocGetRootElement(doc.get()), valores);
    if (resto) {
        if (xmlDtdPtr dtd = xmlGetIntSubset(doc.get())) {
            xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(dtd));
            xmlFreeDtd(dtd);
        }
        xmlChar* saida = nullptr;
        int tamanho = 0;
        xmlDocDumpMemory(doc.get(), &saida, &tamanho);
        *resto = Texto(saida);
    }
    return true;
}

std::size_t Vezes(const std::string& texto, const std::string& parte) {
    std::size_t n = 0;
    for (std::size_t i = texto.find(parte); i != std::string::npos; i = texto.find(parte, i + 1)) ++n;
    return n;
}

std::string Minusculas(std::string texto) {
    for (char& c : texto) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return texto;
}

// The text read as `codificacao` into UTF-8, a byte that does not convert
// skipped; "" when iconv does not know the name.
std::string Decodificado(const std::string& texto, const std::string& codificacao) {
    iconv_t cd = iconv_open("UTF-8", codificacao.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::string saida;
    char* in = const_cast<char*>(texto.data());
    std::size_t restante = texto.size();
    char bloco[4096];
    while (restante > 0) {
        char* out = bloco;
        std::size_t livre = sizeof bloco;
        const bool falhou = iconv(cd, &in, &restante, &out, &livre) == static_cast<std::size_t>(-1);
        saida.append(bloco, sizeof bloco - livre);
        if (falhou && errno != E2BIG) {
            ++in;  // a byte this encoding does not take
            --restante;
        }
    }
    iconv_close(cd);
    return saida;
}

// The encoding libxml2 guesses from the first bytes (EBCDIC, UTF-16,
// UCS-4), as iconv names it; "" for none of those.
std::string Adivinhada(const std::string& texto) {
    switch (xmlDetectCharEncoding(reinterpret_cast<const unsigned char*>(texto.data()),
                                  static_cast<int>(texto.size()))) {
    case XML_CHAR_ENCODING_EBCDIC: return "IBM037";
    case XML_CHAR_ENCODING_UTF16LE: return "UTF-16LE";
    case XML_CHAR_ENCODING_UTF16BE: return "UTF-16BE";
    case XML_CHAR_ENCODING_UCS4LE: return "UCS-4LE";
    case XML_CHAR_ENCODING_UCS4BE: return "UCS-4BE";
    default: return {};
    }
}

// The encodings a reader may apply to the text or to a document inside it:
// the one libxml2 guesses from its first bytes, and every one an XML
// declaration in it names ("?xml … encoding='X' …?>", in any case, also
// escaped or past the start, where an inner document may start). A word
// "encoding" outside a declaration declares nothing.
std::vector<std::string> Declaradas(const std::string& texto) {
    std::vector<std::string> nomes;
    if (std::string adivinhada = Adivinhada(texto); !adivinhada.empty()) nomes.push_back(adivinhada);
    const std::string baixo = Minusculas(texto);
    for (std::size_t p = baixo.find("?xml"); p != std::string::npos; p = baixo.find("?xml", p + 1)) {
        // "?xml-stylesheet", "?xmlfoo": instructions of other names.
        const unsigned char depois = p + 4 < baixo.size() ? static_cast<unsigned char>(baixo[p + 4]) : ' ';
        if (std::isalnum(depois) || (depois && std::strchr("._:-", depois)) || depois >= 0x80) continue;
        const std::size_t fim = std::min(baixo.find("?>", p + 4), baixo.size());
        const std::size_t nome = baixo.find("encoding", p);
        if (nome == std::string::npos || nome > fim) continue;
        const std::size_t aspa = baixo.find_first_of("\"'", nome);
        if (aspa == std::string::npos || aspa > fim) continue;
        const std::size_t fecha = baixo.find(baixo[aspa], aspa + 1);
        if (fecha == std::string::npos || fecha - aspa > 40) continue;
        nomes.push_back(texto.substr(aspa + 1, fecha - aspa - 1));
    }
    return nomes;
}

// Whether the name codigoCsc shows in the text, in its bytes or in the text
// read by any encoding a reader may apply to it (Declaradas): a name in
// EBCDIC or UTF-7 never shows in the bytes.
bool Menciona(const std::string& texto) {
    if (Minusculas(texto).find("codigocsc") != std::string::npos) return true;
    for (const std::string& codificacao : Declaradas(texto))
        if (Minusculas(Decodificado(texto, codificacao)).find("codigocsc") != std::string::npos) return true;
    return false;
}

// The text is withheld whole, or reads with every codigoCsc masked.
bool SemSegredos(const std::string& texto) {
    if (texto.starts_with(Omitido)) return texto.ends_with(" bytes que não formam um XML legível]");
    std::vector<std::string> valores;
    if (!Le(texto, valores)) return false;
    for (const std::string& v : valores)
        if (v != Mascara) return false;
    return true;
}

}  // namespace
