#pragma once
// Routines shared by the fiscal XML writers and readers: the text filter of
// written fields and the typed reading of element contents.
#include <optional>
#include <string>

#include "fiscal/xml/FiscTipoCampo.h"
#include "fiscal/xml/FiscValor.h"

class TFiscXmlNode;
class TFiscXmlAttribute;
class TSignature;

// Accents removed (and other signs blanked), blank runs collapsed, line
// breaks replaced by `QuebraLinha`, ends trimmed; each step by its flag.
std::string FiltrarTextoXml(bool RetirarEspacos, const std::string& Texto, bool RetirarAcentos = true,
                            bool TrocarQuebraLinha = true, const std::string& QuebraLinha = ";");
// The text generator's filter: as above, and & < > " ' escaped; characters
// outside the Western code page become "?".
std::string FiltrarTextoGerador(bool RetirarEspacos, const std::string& Texto, bool RetirarAcentos,
                                const std::string& QuebraLinha);

// "True" when the text, lower-cased, is "true"; "False" otherwise.
std::string NormalizarTextoBooleano(const std::string& texto);

// The typed content of an element (nullptr reads as empty text).
TFiscValor ObterConteudoTag(const TFiscXmlNode* node, TFiscTipoCampo tipo);
// The attribute's value trimmed; "" for nullptr.
std::string ObterConteudoAtributo(const TFiscXmlAttribute* attribute);
// The text of the child CNPJ, or, when blank, of the child CPF.
std::string LerCNPJCPF(const TFiscXmlNode* node);
// The element and its descendants as text with local names only (prefixes
// dropped, comments and processing instructions left out), to be placed
// inside an element of the same namespace: a descendant in another
// namespace (a signature) declares it as its default one.
std::string SerializarSemPrefixos(const TFiscXmlNode& node);
// The same as a document of its own: the element declares its namespace as
// the default one too, so it is in the namespace it was in whatever prefix
// its text used.
std::string SerializarComNamespacePadrao(const TFiscXmlNode& node);
// Fills the signature from a Signature element; nothing for nullptr.
void LerSignature(const TFiscXmlNode* node, TSignature& signature);

// A decimal text with "." or "," as separator (when several remain, the last
// one counts), trimmed; nothing when it is not a number.
std::optional<double> DecimalDoTexto(const std::string& texto);
// A decimal text of a fiscal field: with `inteiroComCasas` an integer with
// the type's implied places, otherwise "." or "," as separator (the last one
// counts). 0 when empty or unreadable.
double LerDecimalTexto(const std::string& texto, TFiscTipoCampo tipo, bool inteiroComCasas);
