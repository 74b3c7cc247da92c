#include "fiscal/xml/FiscMascaraSegredos.h"

#include <cctype>
#include <string_view>

#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/xml/FiscXmlDocument.h"
#include "platform/Utf8.h"

namespace {

constexpr const char* CNomeSegredo = "codigocsc";  // compared without case
constexpr const char* CMascara = "********";

// The text in lower case without what is not ASCII: a reader that skips
// bytes it cannot read (or a name with letters of other alphabets between
// the secret's letters) must not find the secret's name there either.
std::string SoAscii(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    for (const char c : texto)
        if (static_cast<unsigned char>(c) < 0x80) r += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

bool Secreto(const xmlChar* nome) { return nome && SoAscii(reinterpret_cast<const char*>(nome)) == CNomeSegredo; }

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

// Whether "?xml" at `p` of the text in lower case may open a declaration:
// "<?xmlrisoev" is a processing instruction of another name, never one.
bool Declaracao(const std::string& baixo, size_t p) {
    const size_t fim = p + 4;
    if (fim >= baixo.size()) return true;
    const unsigned char c = static_cast<unsigned char>(baixo[fim]);
    return !(std::isalnum(c) || c == '.' || c == '_' || c == ':' || c == '-' || c >= 0x80);
}

// Where the text starts: past a UTF-8 byte-order mark and blanks.
size_t Inicio(const std::string& texto) {
    return texto.find_first_not_of(" \t\r\n", ComecaComBOMUTF8(texto) ? 3 : 0);
}

// Whether the text opens with an XML declaration. `baixo` is the text in lower case.
bool Declarado(const std::string& baixo) {
    const size_t inicio = Inicio(baixo);
    return inicio != std::string::npos && baixo.compare(inicio, 5, "<?xml") == 0 && Declaracao(baixo, inicio + 1);
}

// Whether the text is surely read as the bytes show it: UTF-8 (or
// ISO-8859-1 by its declaration), with an XML declaration only at its very
// start. Another encoding (EBCDIC, UTF-7, UTF-16) can spell the secret's
// name in bytes no search finds, and a declaration further on (even escaped,
// "&lt;?xml") can switch the encoding of an inner document. `baixo` is the
// text in lower case.
bool LidoComoSeVe(const std::string& texto, const std::string& baixo) {
    const size_t inicio = Inicio(baixo);
    for (size_t p = baixo.find("?xml"); p != std::string::npos; p = baixo.find("?xml", p + 1))
        if (Declaracao(baixo, p) && (inicio == std::string::npos || p != inicio + 1 || baixo[inicio] != '<'))
            return false;
    return CodificacaoDeclarada(texto) == "iso-8859-1" || utf8::IsValid(texto);
}

}  // namespace

std::string MascararSegredos(const std::string& texto) {
    const std::string omitido = TextoOmitido(texto.size());
    const std::string baixo = fiscstr::Lower(texto);
    const bool mencionado = SoAscii(texto).find(CNomeSegredo) != std::string::npos;
    // A name hidden by another encoding or an entity is not seen in the
    // bytes: such a text is withheld whole, whether it seems to mention it or not.
    const bool marcado = texto.find_first_of(std::string_view("<\0", 2)) != std::string::npos;
    if (!LidoComoSeVe(texto, baixo) || ((mencionado || marcado) && !FormaRecusada(texto).empty())) return omitido;
    if (!mencionado) return texto;
    TFiscXmlDocument documento;
    if (!documento.TryLoadFromXml(texto)) return omitido;
    Mascarar(documento.Root()->XmlNode());
    documento.SetSaveOptions(XML_SAVE_AS_XML | (Declarado(baixo) ? 0 : XML_SAVE_NO_DECL));
    // The serializer writes a '<' of a namespace name as it is: a masked text
    // that would not read again is withheld whole as well.
    const std::string mascarado = documento.Xml();
    TFiscXmlDocument releitura;
    return releitura.TryLoadFromXml(mascarado) ? mascarado : omitido;
}
