#include "fiscal/base/FiscXmlUtil.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>
#include <regex>
#include <utility>
#include <vector>

#include "fiscal/base/FiscStrUtil.h"
#include "platform/Utf8.h"

namespace {

// Entities of fiscal texts, decoded in this order ("&amp;" first, so an
// escaped entity such as "&amp;lt;" ends as "<").
const std::pair<const char*, const char*> EntidadesXml[] = {
    {"&amp;", "&"},     {"&lt;", "<"},      {"&gt;", ">"},      {"&quot;", "\""},   {"&#39;", "'"},
    {"&#45;", "-"},     {"&aacute;", "á"},  {"&Aacute;", "Á"},  {"&acirc;", "â"},   {"&Acirc;", "Â"},
    {"&atilde;", "ã"},  {"&Atilde;", "Ã"},  {"&agrave;", "à"},  {"&Agrave;", "À"},  {"&eacute;", "é"},
    {"&Eacute;", "É"},  {"&ecirc;", "ê"},   {"&Ecirc;", "Ê"},   {"&iacute;", "í"},  {"&Iacute;", "Í"},
    {"&oacute;", "ó"},  {"&Oacute;", "Ó"},  {"&otilde;", "õ"},  {"&Otilde;", "Õ"},  {"&ocirc;", "ô"},
    {"&Ocirc;", "Ô"},   {"&uacute;", "ú"},  {"&Uacute;", "Ú"},  {"&uuml;", "ü"},    {"&Uuml;", "Ü"},
    {"&ccedil;", "ç"},  {"&Ccedil;", "Ç"},  {"&apos;", "'"},
};

const std::map<std::string, std::string, std::less<>>& EntidadesHtml() {
    static const std::map<std::string, std::string, std::less<>> tabela = {
        {"&nbsp;", " "},     {"&amp;", "&"},      {"&lt;", "<"},       {"&gt;", ">"},       {"&quot;", "\""},
        {"&#39;", "'"},      {"&cent;", "¢"},     {"&pound;", "£"},    {"&yen;", "¥"},      {"&euro;", "€"},
        {"&copy;", "©"},     {"&reg;", "®"},      {"&Agrave;", "À"},   {"&Aacute;", "Á"},   {"&Acirc;", "Â"},
        {"&Atilde;", "Ã"},   {"&Auml;", "Ä"},     {"&Ccedil;", "Ç"},   {"&Egrave;", "È"},   {"&Eacute;", "É"},
        {"&Ecirc;", "Ê"},    {"&Euml;", "Ë"},     {"&Igrave;", "Ì"},   {"&Iacute;", "Í"},   {"&Icirc;", "Î"},
        {"&Iuml;", "Ï"},     {"&Ograve;", "Ò"},   {"&Oacute;", "Ó"},   {"&Ocirc;", "Ô"},    {"&Otilde;", "Õ"},
        {"&Ouml;", "Ö"},     {"&Ugrave;", "Ù"},   {"&Uacute;", "Ú"},   {"&Ucirc;", "Û"},    {"&Uuml;", "Ü"},
        {"&agrave;", "à"},   {"&aacute;", "á"},   {"&acirc;", "â"},    {"&atilde;", "ã"},   {"&auml;", "ä"},
        {"&ccedil;", "ç"},   {"&egrave;", "è"},   {"&eacute;", "é"},   {"&ecirc;", "ê"},    {"&euml;", "ë"},
        {"&igrave;", "ì"},   {"&iacute;", "í"},   {"&icirc;", "î"},    {"&iuml;", "ï"},     {"&ograve;", "ò"},
        {"&oacute;", "ó"},   {"&ocirc;", "ô"},    {"&otilde;", "õ"},   {"&ouml;", "ö"},     {"&ugrave;", "ù"},
        {"&uacute;", "ú"},   {"&ucirc;", "û"},    {"&uuml;", "ü"},
    };
    return tabela;
}

std::string EscaparXml(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    for (char c : texto) {
        switch (c) {
        case '&': r += "&amp;"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        case '"': r += "&quot;"; break;
        case '\'': r += "&#39;"; break;
        default: r += c;
        }
    }
    return r;
}

// A character reference's code as text in `base`; nothing when it does not convert.
std::optional<char32_t> LerCodigo(std::string_view digitos, int base) {
    unsigned long v = 0;
    if (digitos.empty()) return std::nullopt;
    auto [p, ec] = std::from_chars(digitos.data(), digitos.data() + digitos.size(), v, base);
    if (ec != std::errc() || p != digitos.data() + digitos.size()) return std::nullopt;
    if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return std::nullopt;
    return static_cast<char32_t>(v);
}

// Position of "<" + tag followed by a blank or ">", from `inicio`.
size_t AcharAbertura(std::string_view texto, std::string_view tag, size_t inicio = 0) {
    std::string alvo = "<" + std::string(tag);
    for (size_t p = texto.find(alvo, inicio); p != std::string_view::npos; p = texto.find(alvo, p + 1)) {
        size_t depois = p + alvo.size();
        if (depois < texto.size() && (texto[depois] == ' ' || texto[depois] == '>')) return p;
    }
    return std::string_view::npos;
}

constexpr size_t CMaximoMarcas = 200000;
constexpr size_t CMaximoAtributos = 32;
constexpr size_t CMaximoNamespaces = 32;

// Past the first `fim` from `p`; npos when the text ends first.
size_t Apos(std::string_view texto, size_t p, std::string_view fim) {
    const size_t f = texto.find(fim, p);
    return f == std::string_view::npos ? f : f + fim.size();
}

// Whether the attribute named `nome` declares a namespace ("xmlns" or
// "xmlns:prefix").
bool DeclaraNamespace(std::string_view nome) { return nome == "xmlns" || nome.starts_with("xmlns:"); }

// Whether `c` ends a word of a start tag outside its quoted values: a blank,
// a quote, '=', '<' or '>'.
bool SeparaPalavra(char c) {
    return std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '\'' || c == '=' || c == '<' || c == '>';
}

// A start tag as MarcaDeAbertura reads it: its attributes (each '=' outside
// the quoted values) and the namespace declarations among them; `fim` the
// position of its '>', npos when the text ends first or the reading stopped
// at the attribute past CMaximoAtributos.
struct TMarcaDeAbertura {
    size_t fim = std::string_view::npos;
    size_t atributos = 0;
    size_t namespaces = 0;
};

// The start tag at `p`, read once from left to right, never back over what
// was read (each attribute's name is the last word before its '='): the
// reading stops at the attribute past CMaximoAtributos, so a tag of any
// length costs time in proportion to it.
TMarcaDeAbertura MarcaDeAbertura(std::string_view texto, size_t p) {
    TMarcaDeAbertura m;
    char aspa = 0;
    size_t inicio = std::string_view::npos;  // where the word being read began
    std::string_view nome;  // the last word read whole, the name of an '=' that follows
    for (size_t q = p + 1; q < texto.size(); ++q) {
        const char c = texto[q];
        if (aspa) {
            if (c == aspa) aspa = 0;
            continue;
        }
        if (!SeparaPalavra(c)) {
            if (inicio == std::string_view::npos) inicio = q;
            continue;
        }
        if (inicio != std::string_view::npos) {
            nome = texto.substr(inicio, q - inicio);
            inicio = std::string_view::npos;
        }
        if (c == '"' || c == '\'') {
            aspa = c;
            nome = {};
        } else if (c == '=') {
            if (++m.atributos > CMaximoAtributos) return m;
            if (DeclaraNamespace(nome)) ++m.namespaces;
            nome = {};
        } else if (c == '>') {
            m.fim = q;
            return m;
        }
    }
    return m;
}

} // namespace

std::string MarcacaoAlemDosLimites(std::string_view texto) {
    std::vector<size_t> declaradas;  // the namespace declarations of each open element
    size_t marcas = 0, emEscopo = 0;
    for (size_t p = texto.find('<'); p != std::string_view::npos; p = texto.find('<', p)) {
        const std::string_view resto = texto.substr(p);
        // A comment, a CDATA section, a processing instruction or a
        // declaration is one node of libxml2's tree, as an element is.
        size_t novas = 1;
        if (resto.starts_with("<!--")) {
            p = Apos(texto, p + 4, "-->");
        } else if (resto.starts_with(CDataInicio)) {
            p = Apos(texto, p + CDataInicio.size(), CDataFim);
        } else if (resto.starts_with("<?") || resto.starts_with("<!")) {
            p = Apos(texto, p + 2, resto[1] == '?' ? "?>" : ">");
        } else if (resto.starts_with("</")) {
            if (!declaradas.empty()) {
                emEscopo -= declaradas.back();
                declaradas.pop_back();
            }
            p = Apos(texto, p + 2, ">");
            novas = 0;
        } else {
            const TMarcaDeAbertura m = MarcaDeAbertura(texto, p);
            if (m.atributos > CMaximoAtributos)
                return "tem um elemento com mais de " + std::to_string(CMaximoAtributos) + " atributos";
            if (m.fim == std::string_view::npos) break;  // an unended tag: libxml2 stops there
            if (emEscopo + m.namespaces > CMaximoNamespaces)
                return "tem mais de " + std::to_string(CMaximoNamespaces) + " namespaces declarados ao mesmo tempo";
            if (texto[m.fim - 1] != '/') {
                declaradas.push_back(m.namespaces);
                emEscopo += m.namespaces;
            }
            novas = 1 + m.atributos;
            p = m.fim + 1;
        }
        marcas += novas;
        if (marcas > CMaximoMarcas)
            return "tem mais de " + std::to_string(CMaximoMarcas) +
                   " elementos, atributos, comentários, instruções e seções CDATA";
    }
    return {};
}

std::string SubstituirSeExiste(std::string_view texto, std::string_view pattern, std::string_view replacement) {
    if (pattern.empty() || texto.find(pattern) == std::string_view::npos) return std::string(texto);
    return fiscstr::ReplaceAll(texto, pattern, replacement);
}

std::string ConverterEntidadesXml(std::string_view texto, bool decode, bool utf8) {
    if (!decode) return EscaparXml(texto);
    std::string r = utf8::FromWin1252(texto);
    for (const auto& [entidade, caractere] : EntidadesXml) r = SubstituirSeExiste(r, entidade, caractere);
    return r;
}

bool XmlEhUTF8(std::string_view texto) {
    std::string inicio = fiscstr::Lower(utf8::Left(texto, 50));
    size_t p = inicio.find("encoding");
    return p != std::string::npos && inicio.find("utf-8", p) != std::string::npos;
}

bool ComecaComBOMUTF8(std::string_view texto) { return texto.substr(0, 3) == "\xEF\xBB\xBF"; }

std::string ConverterXMLParaUTF8(std::string_view texto) {
    if (XmlEhUTF8(texto)) return std::string(texto);
    std::string r = CDeclaracaoXMLUTF8;
    r += ObterDeclaracaoXML(texto).empty() ? utf8::FromWin1252(texto) : utf8::FromWin1252(RemoverDeclaracaoXML(texto));
    return r;
}

namespace {

// Each byte a character of Latin-1 (ISO-8859-1), in UTF-8.
std::string DeLatin1(std::string_view texto) {
    std::string r;
    r.reserve(texto.size() + texto.size() / 2);
    for (const char c : texto) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            r += c;
        } else {
            r += static_cast<char>(0xC0 | (b >> 6));
            r += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return r;
}

// The text past its byte-order mark and its XML declaration, when it opens
// with one (after blanks) that holds only what a declaration may: a
// version, an encoding and a standalone, in that order; as it is otherwise,
// so that nothing but a declaration is ever dropped.
std::string_view SemDeclaracaoInicial(std::string_view texto) {
    static const std::regex declaracao(
        R"re(<\?xml\s+version\s*=\s*("[0-9.]+"|'[0-9.]+'))re"
        R"re((\s+encoding\s*=\s*("[A-Za-z0-9._-]+"|'[A-Za-z0-9._-]+'))?)re"
        R"re((\s+standalone\s*=\s*("(yes|no)"|'(yes|no)'))?\s*\?>)re");
    // Longer than any declaration: never handed to the expression.
    constexpr size_t MaiorDeclaracao = 200;
    if (ComecaComBOMUTF8(texto)) texto.remove_prefix(3);
    const size_t inicio = texto.find_first_not_of(" \t\r\n");
    if (inicio == std::string_view::npos) return texto;
    const size_t fim = texto.find("?>", inicio);
    if (fim == std::string_view::npos || fim + 2 - inicio > MaiorDeclaracao) return texto;
    const std::string candidata(texto.substr(inicio, fim + 2 - inicio));
    return std::regex_match(candidata, declaracao) ? texto.substr(fim + 2) : texto;
}

}  // namespace

std::string XmlEmUTF8(std::string_view texto) {
    const std::string codificacao = CodificacaoDeclarada(texto);
    if (codificacao == "utf-8") return std::string(texto);
    if (codificacao.empty()) return CDeclaracaoXMLUTF8 + std::string(texto);
    if (codificacao == "iso-8859-1") return CDeclaracaoXMLUTF8 + DeLatin1(SemDeclaracaoInicial(texto));
    return TextoOmitido(texto.size());
}

std::string TextoOmitido(size_t bytes) {
    return "[conteúdo omitido: " + std::to_string(bytes) + " bytes que não formam um XML legível]";
}

std::string ObterDeclaracaoXML(std::string_view texto) {
    size_t b = texto.find("<?");
    if (b == std::string_view::npos) return {};
    size_t e = texto.find("?>", b);
    if (e == std::string_view::npos) return {};
    return std::string(texto.substr(b, e + 2 - b));
}

std::string FormaRecusada(std::string_view texto) {
    if (ComecaComBOMUTF8(texto)) texto.remove_prefix(3);
    const size_t inicio = texto.find_first_not_of(" \t\r\n");
    if (inicio == std::string_view::npos || texto[inicio] != '<') return "não começa por uma marca XML";
    if (texto.find('\0') != std::string_view::npos) return "contém bytes nulos";
    // Searched without putting the whole text in lower case, which takes long on a large answer.
    constexpr std::string_view doctype = "<!doctype";
    const auto igual = [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; };
    if (std::search(texto.begin(), texto.end(), doctype.begin(), doctype.end(), igual) != texto.end())
        return "traz uma declaração DOCTYPE";
    const std::string codificacao = CodificacaoDeclarada(texto);
    if (codificacao.empty() || codificacao == "utf-8" || codificacao == "iso-8859-1") return {};
    return "declara a codificação " + fiscstr::Upper(codificacao) + " (aceitas: UTF-8 e ISO-8859-1)";
}

std::string CodificacaoDeclarada(std::string_view texto) {
    if (ComecaComBOMUTF8(texto)) texto.remove_prefix(3);
    const size_t inicio = texto.find_first_not_of(" \t\r\n");
    // Only the declaration is put in lower case, never the whole document.
    if (inicio == std::string_view::npos || fiscstr::Lower(texto.substr(inicio, 5)) != "<?xml") return {};
    const size_t fim = texto.find("?>", inicio);
    const std::string declaracao =
        fiscstr::Lower(texto.substr(inicio, fim == std::string_view::npos ? std::string_view::npos : fim - inicio));
    const size_t enc = declaracao.find("encoding");
    if (enc == std::string::npos) return {};
    const size_t aspa = declaracao.find_first_of("\"'", enc);
    const size_t fecha = aspa == std::string::npos ? aspa : declaracao.find(declaracao[aspa], aspa + 1);
    return fecha == std::string::npos ? declaracao.substr(enc) : declaracao.substr(aspa + 1, fecha - aspa - 1);
}

std::string RemoverDeclaracaoXML(std::string_view texto, bool todas) {
    std::string decl = ObterDeclaracaoXML(texto);
    if (decl.empty()) return std::string(texto);
    if (todas) return fiscstr::ReplaceAll(texto, decl, "");
    std::string r(texto);
    r.erase(r.find(decl), decl.size());
    return r;
}

std::string AdicionarDeclaracaoXML(std::string_view texto, std::string_view declaracao) {
    bool declValida = declaracao.starts_with("<?") && declaracao.ends_with("?>");
    if (!declValida || !ObterDeclaracaoXML(texto).empty()) return std::string(texto);
    return std::string(declaracao) + std::string(texto);
}

std::string DecodificarXMLUTF8(std::string_view texto) {
    if (!XmlEhUTF8(texto)) return std::string(texto);
    // Inside the program text is UTF-8 already: decoding keeps it as it is.
    return RemoverDeclaracaoXML(texto);
}

std::string ExtrairConteudoTag(std::string_view texto, std::string_view tag, bool elementoInteiro,
                               bool ignorarCase, bool tentarPrefixo) {
    std::string busca = ignorarCase ? fiscstr::Upper(texto) : std::string(texto);
    std::string t = ignorarCase ? fiscstr::Upper(tag) : std::string(tag);
    size_t pi = AcharAbertura(busca, t);
    if (pi != std::string::npos) {
        if (elementoInteiro) {
            // The closing tag itself: a bare "/tag" would also match inside a
            // namespace URI such as ".../nfe" or a longer name such as "/NFeX".
            size_t pf = busca.find("</" + t + ">");
            size_t fim = pf == std::string::npos ? pf : busca.find('>', pf);
            if (fim == std::string::npos || fim < pi) return {};
            return std::string(texto.substr(pi, fim + 1 - pi));
        }
        size_t inicio = busca.find('>', pi) + 1;
        size_t pf = busca.find("/" + t + ">");
        if (pf == std::string::npos || pf < inicio) return {};
        return std::string(texto.substr(inicio, pf - 1 - inicio));
    }
    if (!tentarPrefixo) return {};
    size_t dp = texto.find(":" + std::string(tag));
    if (dp == std::string_view::npos) return {};
    size_t lt = texto.rfind('<', dp);
    if (lt == std::string_view::npos || lt + 1 >= dp) return {};
    std::string prefixo(texto.substr(lt + 1, dp - lt - 1));
    return ExtrairConteudoTag(texto, prefixo + ":" + std::string(tag), elementoInteiro, ignorarCase, false);
}

std::string ProximaTagXml(std::string_view texto, size_t inicio, size_t& posicao) {
    posicao = 0;
    size_t de = inicio > 0 ? inicio - 1 : 0;
    size_t lt = texto.find('<', de);
    if (lt == std::string_view::npos) return {};
    size_t gt = texto.find('>', lt);
    if (gt == std::string_view::npos) return {};
    lt = texto.rfind('<', gt);
    posicao = lt + 1;
    return fiscstr::Lower(texto.substr(lt, gt + 1 - lt));
}

std::string RemoverTagsXml(std::string_view texto) {
    std::string r(texto);
    size_t inicio = 1, pos = 0;
    for (std::string tag = ProximaTagXml(r, inicio, pos); pos > 0; tag = ProximaTagXml(r, inicio, pos)) {
        r.erase(pos - 1, tag.size());
        inicio = pos;
    }
    return r;
}

std::string LimparConteudoTag(std::string_view texto) {
    if (texto.find(CDataInicio) != std::string_view::npos)
        return fiscstr::Trim(fiscstr::ReplaceAll(fiscstr::ReplaceAll(texto, CDataInicio, ""), CDataFim, ""));
    std::string r(texto);
    for (const auto& [entidade, caractere] :
         {std::pair{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}})
        r = fiscstr::ReplaceAll(r, entidade, caractere);
    std::string out;
    size_t pos = 0;
    for (size_t p; (p = r.find("&#x", pos)) != std::string::npos;) {
        size_t fim = r.find(';', p);
        if (fim == std::string::npos) break;
        out.append(r, pos, p - pos);
        std::string digitos = r.substr(p + 3, fim - p - 3);
        auto codigo = LerCodigo(digitos, 16);
        if (!codigo)
            out += digitos;
        else if (*codigo <= 0xFF)  // one byte of the Western code page
            out += utf8::FromWin1252(std::string(1, static_cast<char>(*codigo)));
        else
            out += fiscstr::CodePointToUtf8(*codigo);
        pos = fim + 1;
    }
    out.append(r, pos);
    return fiscstr::Trim(out);
}

std::string EntidadeHtmlParaTexto(std::string_view entidade) {
    const auto& tabela = EntidadesHtml();
    auto it = tabela.find(entidade);
    return it == tabela.end() ? std::string(entidade) : it->second;
}

std::string DecodificarEntidadesHtml(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    size_t i = 0;
    while (i < texto.size()) {
        size_t fim = texto[i] == '&' ? texto.find(';', i) : std::string_view::npos;
        if (fim == std::string_view::npos) {
            r += texto[i++];
            continue;
        }
        std::string_view ref = texto.substr(i, fim + 1 - i);
        if (ref.starts_with("&#")) {
            bool hexa = ref.size() > 2 && (ref[2] == 'x' || ref[2] == 'X');
            auto codigo = LerCodigo(ref.substr(hexa ? 3 : 2, ref.size() - (hexa ? 4 : 3)), hexa ? 16 : 10);
            r += codigo ? fiscstr::CodePointToUtf8(*codigo) : std::string(ref);
        } else {
            r += EntidadeHtmlParaTexto(ref);
        }
        i = fim + 1;
    }
    return r;
}

std::string ExtrairElementoXml(std::string_view texto, std::string_view tag, std::string_view ns) {
    std::string decl = ObterDeclaracaoXML(texto);
    std::string abertura = "<" + std::string(tag) + " xmlns";
    std::string fechamento = "</" + std::string(tag) + ">";
    std::string elemento;
    size_t pi = texto.find(abertura);
    size_t pf = pi == std::string_view::npos ? pi : texto.find(fechamento, pi);
    if (pf != std::string_view::npos) {
        elemento = std::string(texto.substr(pi, pf + fechamento.size() - pi));
    } else {
        std::string conteudo = ExtrairConteudoTag(texto, tag, false, true, true);
        if (!conteudo.empty())
            elemento = "<" + std::string(tag) + " xmlns=\"" + std::string(ns) + "\">" + conteudo + fechamento;
    }
    return elemento.empty() ? elemento : decl + elemento;
}
