#pragma once
// Text-level handling of fiscal XML: declarations, UTF-8, entities, cutting
// elements and tag contents out of a larger text, stripping tags. Texts are
// UTF-8; text that is not valid UTF-8 is read as Windows-1252.
#include <string>
#include <string_view>
#include <vector>

// The declaration every stored or sent fiscal document starts with.
inline constexpr const char* CDeclaracaoXMLUTF8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The marks around a CDATA section.
inline constexpr std::string_view CDataInicio = "<![CDATA[";
inline constexpr std::string_view CDataFim = "]]>";

// Every occurrence of `pattern` replaced; the text unchanged when it does not occur.
std::string SubstituirSeExiste(std::string_view texto, std::string_view pattern, std::string_view replacement);

// decode: entities of the fiscal list turned into characters (result UTF-8);
// encode: & < > " ' escaped. `utf8` tells whether the input is already UTF-8.
std::string ConverterEntidadesXml(std::string_view texto, bool decode, bool utf8 = true);

bool XmlEhUTF8(std::string_view texto);
bool ComecaComBOMUTF8(std::string_view texto);
std::string ConverterXMLParaUTF8(std::string_view texto);
// The XML text as a saved file keeps it, under a UTF-8 declaration: one
// that declares UTF-8 as it is; one that declares no encoding (UTF-8 then)
// as it is, the declaration put before it; one that declares ISO-8859-1
// read by that declaration, each byte a character of Latin-1, the UTF-8
// declaration in place of its own (and of a byte-order mark) when that
// holds only what a declaration may, else before it. One that declares
// another encoding, which is not read here, is kept out whole
// (TextoOmitido).
std::string XmlEmUTF8(std::string_view texto);
// What a file or a trace holds in place of a text of `bytes` bytes that is
// kept out whole because it cannot be read (or masked) as XML.
std::string TextoOmitido(size_t bytes);

std::string ObterDeclaracaoXML(std::string_view texto);
// Why a text from a server is not taken as XML to read or mask, in
// Portuguese ("" when it is taken): it must start with a tag (after a UTF-8
// byte-order mark and blanks), hold no NUL byte and no DOCTYPE, and declare
// no encoding other than UTF-8 or ISO-8859-1 (so a secret cannot hide in
// another encoding or in an entity of its own).
std::string FormaRecusada(std::string_view texto);
// Why libxml2 would take more than a time and memory in proportion to the
// text's size to read it, in Portuguese ("" when it would not). Its time
// grows with the square of the attributes of one element and, for each
// element, with the namespace declarations in scope, and its tree takes a
// few hundred bytes per node; so a text to read holds at most 200,000
// elements, attributes, comments, processing instructions and CDATA sections
// in all, 32 attributes on one element (namespace declarations included) and
// 32 namespace declarations in scope at once. Comments, instructions and
// CDATA sections are counted, not refused: an answer may carry them beside
// its result (a server's note, a result wrapped in CDATA) and is read as it
// is, while each one is a node as an element is. No fiscal document or
// answer comes near any of them (an NF-e of the 500 KB the authority takes
// holds some 60,000 at most). The text is read once, from left to right,
// and a start tag no further than its 33rd attribute, so the check itself
// takes a time in proportion to the text's size, whatever its shape.
std::string MarcacaoAlemDosLimites(std::string_view texto);
// The encoding the XML declaration at the start of the text names (after a
// UTF-8 byte-order mark and blanks), in lower case; "" for none.
std::string CodificacaoDeclarada(std::string_view texto);
std::string RemoverDeclaracaoXML(std::string_view texto, bool todas = false);
std::string AdicionarDeclaracaoXML(std::string_view texto, std::string_view declaracao = CDeclaracaoXMLUTF8);
std::string DecodificarXMLUTF8(std::string_view texto);

std::string ExtrairConteudoTag(std::string_view texto, std::string_view tag, bool elementoInteiro = false,
                               bool ignorarCase = true, bool tentarPrefixo = true);

// The next tag (lower-cased) at or after the 1-based position `inicio`;
// `posicao` receives its 1-based position, 0 with an empty tag when none.
std::string ProximaTagXml(std::string_view texto, size_t inicio, size_t& posicao);
std::string RemoverTagsXml(std::string_view texto);
std::string LimparConteudoTag(std::string_view texto);

std::string EntidadeHtmlParaTexto(std::string_view entidade);
std::string DecodificarEntidadesHtml(std::string_view texto);

std::string ExtrairElementoXml(std::string_view texto, std::string_view tag, std::string_view ns);
