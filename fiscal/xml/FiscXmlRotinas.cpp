/*
 * Holds the text filters for written fields and the typed readers for element contents. Filtrar
 * runs a text through conversion, accent removal, escaping, blank collapsing and line-break
 * replacement, in that fixed order, and then trims it; FiltrarTextoGerador differs from
 * FiltrarTextoXml by forcing break replacement and escaping. ObterConteudoTag turns an element's
 * trimmed text into a TFiscValor by field type, with LerDecimalTexto for the numeric types.
 * SemPrefixos walks the libxml2 nodes directly to write elements with local names and
 * default-namespace declarations.
 */
#include "fiscal/xml/FiscXmlRotinas.h"

#include <charconv>

#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/xml/FiscXmlAttribute.h"
#include "fiscal/xml/FiscXmlNode.h"
#include "fiscal/xml/Signature.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"

namespace {

// Characters 0x80-0x9F of Windows-1252 (the rest of the page is Latin-1).
bool NaPaginaOcidental(char32_t cp) {
    // Code points below 0x80 and from 0xA0 to 0xFF pass by range; any other is looked up here by
    // linear search, so 0x80-0x9F taken as code points are rejected.
    static const char32_t extras[] = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
                                      0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return true;
    for (char32_t e : extras)
        if (e == cp) return true;
    return false;
}

// The unaccented form of a Latin-1 letter; 0 when it has none.
char SemAcento(char32_t cp) {
    // Indexed by cp - 0xC0 over 0xC0-0xFF; below 0xC0 the answer is 0 and the caller keeps the
    // code point.
    static const char mapa[] = "AAAAAAACEEEEIIIIDNOOOOOx0UUUUYbBaaaaaaaceeeeiiiionooooo/0uuuuyby";
    return cp >= 0xC0 && cp <= 0xFF ? mapa[cp - 0xC0] : 0;
}

// Decodes one UTF-8 character at s[i] (valid text); advances i.
char32_t Proximo(const std::string& s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The length comes from the lead byte alone; each continuation byte adds its low six bits.
    // Example: 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
    int n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n;
    return cp;
}

// What keeps the meaning of a sign of the Western page that is not a letter
// with an accent: fractions, dashes, ordinals, quotes, currencies, symbols;
// nullptr for the others.
const char* Transliteracao(char32_t cp) {
    struct TTroca {
        char32_t De;
        const char* Para;
    };
    static constexpr TTroca trocas[] = {
        {0x00A0, " "},   {0x00A1, "!"},   {0x00A2, "c"},   {0x00A3, "GBP"}, {0x00A5, "JPY"}, {0x00A6, "|"},
        {0x00A7, "S"},   {0x00A8, "\""}, {0x00A9, "(C)"}, {0x00AA, "a"},   {0x00AB, "\""}, {0x00AD, "-"},
        {0x00AE, "(R)"}, {0x00AF, "-"},   {0x00B0, "o"},   {0x00B1, "+/-"}, {0x00B2, "2"},   {0x00B3, "3"},
        {0x00B4, "'"},   {0x00B5, "u"},   {0x00B7, "."},   {0x00B8, ","},   {0x00B9, "1"},   {0x00BA, "o"},
        {0x00BB, "\""}, {0x00BC, "1/4"}, {0x00BD, "1/2"}, {0x00BE, "3/4"}, {0x00BF, "?"},   {0x0152, "OE"},  {0x0153, "oe"},  {0x0160, "S"},   {0x0161, "s"},   {0x0178, "Y"},   {0x017D, "Z"},
        {0x017E, "z"},   {0x0192, "f"},   {0x02C6, "^"},   {0x02DC, "~"},   {0x2013, "-"},   {0x2014, "-"},
        {0x2018, "'"},   {0x2019, "'"},   {0x201A, "'"},   {0x201C, "\""}, {0x201D, "\""}, {0x201E, "\""},
        {0x2020, "+"},   {0x2021, "+"},   {0x2022, "-"},   {0x2026, "..."}, {0x2030, "o/oo"}, {0x2039, "'"},
        {0x203A, "'"},   {0x20AC, "EUR"}, {0x2122, "TM"},
    };
    // Linear search; each result is a string literal, so the pointer stays valid.
    for (const TTroca& t : trocas)
        if (t.De == cp) return t.Para;
    return nullptr;
}

// Besides 32-126, backspace, line feed and carriage return are kept; a tab is not, so
// RetirarAcentosTexto writes it as a blank.
bool Imprimivel(char32_t cp) { return (cp >= 32 && cp <= 126) || cp == 8 || cp == 10 || cp == 13; }

bool SoAsciiImprimivel(const std::string& s) {
    // Whether char is signed or not, every byte of a multi-byte UTF-8 character fails this test,
    // as does any control character, so text with line breaks takes the slow path.
    for (char c : s)
        if (c < 32 || c > 126) return false;
    return true;
}

std::string RetirarAcentosTexto(const std::string& s) {
    if (SoAsciiImprimivel(s)) return s;  // nothing to take out
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t cp = Proximo(s, i);
        // A code point outside the page becomes '?' before the lookups, and '?' has neither a
        // transliteration nor a plain form, so it is written as is.
        if (!NaPaginaOcidental(cp)) cp = '?';
        // Transliteration is tried before accent removal, and the continue skips the printable
        // test for the replacement strings.
        if (const char* troca = Transliteracao(cp)) {
            r += troca;
            continue;
        }
        if (char m = SemAcento(cp)) cp = static_cast<unsigned char>(m);
        // Whatever is left outside printable ASCII and the three kept controls, such as a Latin-1
        // sign without an entry, is written as a blank.
        r += Imprimivel(cp) ? static_cast<char>(cp) : ' ';
    }
    return r;
}

std::string EscaparNaPagina(const std::string& s) {
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        size_t ini = i;
        char32_t cp = Proximo(s, i);
        switch (cp) {
        case '&': r += "&amp;"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        case '"': r += "&quot;"; break;
        case '\'': r += "&#39;"; break;
        // Any other character of the page is copied as its own UTF-8 bytes, the span from ini to
        // the advanced i, so "é" keeps both of its bytes.
        default: r += NaPaginaOcidental(cp) ? s.substr(ini, i - ini) : "?";
        }
    }
    return r;
}

std::string ColapsarEspacos(std::string s) {
    std::string r;
    r.reserve(s.size());
    for (char c : s)
        if (!(c == ' ' && !r.empty() && r.back() == ' ')) r += c;
    return r;
}

std::string TrocarQuebras(const std::string& s, const std::string& quebra) {
    bool semQuebras = s.find('\r') == std::string::npos && s.find('\n') == std::string::npos;
    // Text without CR or LF, or blank after trimming, is returned unchanged. Otherwise CR LF and a
    // lone CR first become LF so each break counts once: "a\r\nb\rc" with ";" gives "a;b;c".
    if (semQuebras || fiscstr::Trim(s).empty()) return s;
    std::string r = fiscstr::ReplaceAll(fiscstr::ReplaceAll(s, "\r\n", "\n"), "\r", "\n");
    return quebra == "\n" ? r : fiscstr::ReplaceAll(r, "\n", quebra);
}

std::string Filtrar(bool retirarEspacos, const std::string& texto, bool retirarAcentos, bool trocarQuebraLinha,
                    const std::string& quebraLinha, bool escapar) {
    // The order matters: quotes produced by transliteration are escaped by the next step, and
    // because breaks are replaced after collapsing, a break replaced by a blank is not merged with
    // the blanks next to it.
    std::string r = utf8::FromWin1252(texto);
    if (retirarAcentos) r = RetirarAcentosTexto(r);
    if (escapar) r = EscaparNaPagina(r);
    if (retirarEspacos) r = ColapsarEspacos(std::move(r));
    if (trocarQuebraLinha) r = TrocarQuebras(r, quebraLinha);
    return fiscstr::Trim(r);
}

int Parte(const std::string& t, size_t pos, size_t len) { return fiscstr::NumeroNaPosicao(t, pos, len); }

// Only a conversion failure becomes 0; used for the seconds of a time, so an unreadable seconds
// part reads as 0 while hours and minutes still raise.
int ParteOuZero(const std::string& t, size_t pos, size_t len) {
    try {
        return Parte(t, pos, len);
    } catch (const EConvertError&) {
        return 0;
    }
}

// A plain decimal text ("." as separator); nothing when it is not a number.
std::optional<double> NumeroSimples(const std::string& numero) {
    double v = 0;
    // from_chars reads "." as separator whatever the locale, does not skip blanks and rejects a
    // leading '+'; comparing p with the end rejects trailing text such as "1.5x".
    auto [p, ec] = std::from_chars(numero.data(), numero.data() + numero.size(), v);
    if (numero.empty() || ec != std::errc() || p != numero.data() + numero.size()) return std::nullopt;
    return v;
}

const TFiscXmlNode* Filho(const TFiscXmlNode* node, const char* nome) {
    return node ? node->Childrens().FindAnyNs(nome) : nullptr;
}

std::string Texto(const TFiscXmlNode* node) { return node ? fiscstr::Trim(node->Content()) : std::string(); }

// A null or empty text gives ""; the double quote is escaped only in attribute values, and the
// apostrophe never, since values are written between double quotes.
std::string Escapado(const xmlChar* texto, bool atributo) {
    std::string r;
    for (const char* c = reinterpret_cast<const char*>(texto); c && *c; ++c) {
        switch (*c) {
        case '&': r += "&amp;"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        case '"': r += atributo ? "&quot;" : "\""; break;
        default: r += *c;
        }
    }
    return r;
}

// The element with local names only; an element whose namespace is not the
// one in force where it is written (`vigente`) declares its own as the
// default one, for itself and its descendants.
void SemPrefixos(const xmlNode* no, const xmlChar* vigente, std::string& saida) {
    // Text and CDATA are both written as escaped text, so CDATA markers are lost; every other
    // non-element kind, entity references included, is dropped.
    if (no->type == XML_TEXT_NODE || no->type == XML_CDATA_SECTION_NODE) {
        saida += Escapado(no->content, false);
        return;
    }
    if (no->type != XML_ELEMENT_NODE) return;
    const std::string nome = reinterpret_cast<const char*>(no->name);
    saida += "<" + nome;
    for (const xmlAttr* a = no->properties; a; a = a->next) {
        // With inList 1 entity references are resolved into the value; the buffer libxml2
        // allocates is freed after escaping. Attribute names lose their prefix too, and nsDef
        // declarations are never written.
        xmlChar* valor = xmlNodeListGetString(no->doc, a->children, 1);
        saida += " " + std::string(reinterpret_cast<const char*>(a->name)) + "=\"" + Escapado(valor, true) + "\"";
        xmlFree(valor);
    }
    const xmlChar* proprio = no->ns ? no->ns->href : nullptr;
    // xmlStrEqual treats two nulls as equal, so an element without a namespace under one without
    // adds nothing; under a namespaced parent it writes xmlns="", undeclaring the default.
    if (!xmlStrEqual(proprio, vigente)) saida += " xmlns=\"" + Escapado(proprio, true) + "\"";
    saida += ">";
    // Children are measured against this element's namespace, which is the default in force for
    // them once its xmlns, written or inherited, applies.
    for (const xmlNode* filho = no->children; filho; filho = filho->next) SemPrefixos(filho, proprio, saida);
    saida += "</" + nome + ">";
}

} // namespace

std::string FiltrarTextoXml(bool RetirarEspacos, const std::string& Texto, bool RetirarAcentos,
                            bool TrocarQuebraLinha, const std::string& QuebraLinha) {
    return Filtrar(RetirarEspacos, Texto, RetirarAcentos, TrocarQuebraLinha, QuebraLinha, false);
}

std::string FiltrarTextoGerador(bool RetirarEspacos, const std::string& Texto, bool RetirarAcentos,
                                const std::string& QuebraLinha) {
    return Filtrar(RetirarEspacos, Texto, RetirarAcentos, true, QuebraLinha, true);
}

std::string SerializarSemPrefixos(const TFiscXmlNode& node) {
    const xmlNode* no = node.XmlNode();
    std::string saida;
    // Taking the root's own namespace as the one in force keeps the root from declaring it, so the
    // text falls into the namespace of the element it is placed in.
    SemPrefixos(no, no->ns ? no->ns->href : nullptr, saida);
    return saida;
}

std::string SerializarComNamespacePadrao(const TFiscXmlNode& node) {
    std::string saida;
    // With nothing in force, a root in a namespace declares it; a root without one writes no
    // xmlns.
    SemPrefixos(node.XmlNode(), nullptr, saida);
    return saida;
}

std::string NormalizarTextoBooleano(const std::string& texto) {
    // Only a case-insensitive "true" gives "True"; "1", "yes" and "" give "False".
    return fiscstr::Lower(texto) == "true" ? "True" : "False";
}

std::optional<double> DecimalDoTexto(const std::string& texto) {
    std::string t = fiscstr::Trim(texto);
    // The last '.' or ',' becomes the point and every other one is dropped: "1.234,56" and
    // "1,234.56" both give 1234.56, while "1.234" gives 1.234.
    size_t ultimo = t.find_last_of(".,");
    std::string numero;
    for (size_t i = 0; i < t.size(); ++i) {
        if (i == ultimo) numero += '.';
        else if (t[i] != '.' && t[i] != ',') numero += t[i];
    }
    return NumeroSimples(numero);
}

double LerDecimalTexto(const std::string& texto, TFiscTipoCampo tipo, bool inteiroComCasas) {
    std::string t = fiscstr::Trim(texto);
    if (t.empty()) return 0;
    if (!inteiroComCasas) return DecimalDoTexto(t).value_or(0);
    // With implied places the digits are split before the last n: for a type of 2 places, "12345"
    // becomes "123" + "." + "45", which is 123.45.
    size_t n = static_cast<size_t>(CasasDecimais(tipo));
    t = fiscstr::PoeZeros(t, n);
    return NumeroSimples(t.substr(0, t.size() - n) + "." + t.substr(t.size() - n)).value_or(0);
}

TFiscValor ObterConteudoTag(const TFiscXmlNode* node, TFiscTipoCampo tipo) {
    // Texto trims and turns nullptr into "", so an absent element reads as empty and each type
    // returns its empty value, a default TDateTime for dates and times.
    std::string t = Texto(node);
    switch (tipo) {
    case tcStr:
    case tcEsp:
    case tcStrOrig:
    case tcNumStr:
        return t;
    case tcInt:
        return t.empty() ? 0 : fiscstr::InteiroDosDigitos<std::int32_t>(t);
    case tcInt64:
        return t.empty() ? 0 : fiscstr::InteiroDosDigitos<std::int64_t>(t);
    case tcDat:
    case tcDatHor:
    case tcDatCFe:
    case tcDatHorCFe:
        return t.empty() ? TDateTime() : TextoParaData(t, "YYYY/MM/DD");
    case tcDatVcto:
        return t.empty() ? TDateTime() : TextoParaData(t, "DD/MM/YYYY");
    case tcDatUSA:
        return t.empty() ? TDateTime() : TextoParaData(t, "MM/DD/YYYY");
    case tcDatBol:
        // tcDatBol reads the day, month and year at positions 1, 3 and 5, and tcHorCFe reads times
        // without separators; Parte raises on an unreadable day, month, year, hour or minute.
        return t.empty() ? TDateTime() : EncodeDate(Parte(t, 5, 4), Parte(t, 3, 2), Parte(t, 1, 2));
    case tcHor:
        return t.empty() ? TDateTime() : EncodeTime(Parte(t, 1, 2), Parte(t, 4, 2), ParteOuZero(t, 7, 2));
    case tcHorCFe:
        return t.empty() ? TDateTime() : EncodeTime(Parte(t, 1, 2), Parte(t, 3, 2), ParteOuZero(t, 5, 2));
    case tcBool:
    case tcBoolStr:
        return !t.empty() && NormalizarTextoBooleano(t) == "True";
    default:
        // Every other type is decimal; the element's FloatIsIntString chooses implied places, and
        // a null node reads with a separator.
        return LerDecimalTexto(t, tipo, node && node->FloatIsIntString());
    }
}

std::string ObterConteudoAtributo(const TFiscXmlAttribute* attribute) {
    return attribute ? fiscstr::Trim(attribute->Content()) : std::string();
}

std::string LerCNPJCPF(const TFiscXmlNode* node) {
    if (!node) return {};
    // Find compares the exact name, so a prefixed "x:CNPJ" is not found, unlike the FindAnyNs
    // lookups of LerSignature; a blank CNPJ falls back to CPF.
    std::string r = Texto(node->Childrens().Find("CNPJ"));
    return r.empty() ? Texto(node->Childrens().Find("CPF")) : r;
}

void LerSignature(const TFiscXmlNode* node, TSignature& signature) {
    if (!node) return;
    // Filho passes nullptr through, so a missing element anywhere in a chain leaves that field
    // empty instead of raising.
    const TFiscXmlNode* reference = Filho(Filho(node, "SignedInfo"), "Reference");
    signature.URI = reference ? ObterConteudoAtributo(reference->Attributes().Items(std::string("URI"))) : "";
    signature.DigestValue = Texto(Filho(reference, "DigestValue"));
    signature.SignatureValue = Texto(Filho(node, "SignatureValue"));
    signature.X509Certificate = Texto(Filho(Filho(Filho(node, "KeyInfo"), "X509Data"), "X509Certificate"));
}
