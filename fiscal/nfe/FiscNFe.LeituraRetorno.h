#pragma once
// Typed reading of the children of an answer element of the tax authority,
// found by local name whatever their prefix: a missing element, or one with
// no text (an empty `<idLote/>` as some authorities write it), reads as an
// empty text, 0 or a zero date-time. A number is read only as the schema
// writes it: anything else raises, so the whole answer is refused. So does
// an element read that is given twice, a field read as a text that holds
// elements, and (checked before any reading) an element anywhere in the
// answer that holds both elements and text, or that is outside the NF-e's
// namespace (the signature aside), or a prefix the answer never declares,
// none of which any answer's schema allows.
#include <functional>
#include <regex>
#include <string>

#include "fiscal/codes/FiscCodigosNFe.h"
#include "platform/DateTime.h"

class TFiscXmlNode;
class TProcDFe;

namespace LeituraRetorno {
// Parses an answer and reads its root with `ler`: false for an empty text, a
// text that does not parse, or any failure while reading (nothing raises).
bool LerRetorno(const std::string& xml, const std::function<bool(const TFiscXmlNode& raiz)>& ler);
// The same, false also when the root is not the answer element named (by local name).
bool LerRetorno(const std::string& xml, const std::string& nomeRaiz,
                const std::function<bool(const TFiscXmlNode& raiz)>& ler);
// The child of the name (null for none, or for no `no`); raises
// EFiscException when `no` holds two of them.
const TFiscXmlNode* Filho(const TFiscXmlNode* no, const char* nome);
// The text of a field; raises EFiscException when it holds elements.
std::string TextoSimples(const TFiscXmlNode& campo);
std::string Texto(const TFiscXmlNode* no, const char* nome);
// A field of `minimo` to `maximo` ASCII digits (at most 18): a sign, a
// blank, a point, a letter or a digit too many raise EFiscException.
long long Numero(const TFiscXmlNode* no, const char* nome, size_t maximo, size_t minimo = 1);
// The same for the fields of at most nine digits.
int Inteiro(const TFiscXmlNode* no, const char* nome, size_t maximo, size_t minimo = 1);
// A field exactly in the form `forma` as written, blanks included (a key, a
// code a result is matched by): anything else raises EFiscException naming
// the field and `descricao`. A missing or empty field reads as empty.
std::string Forma(const TFiscXmlNode* no, const char* nome, const std::regex& forma, const char* descricao);
// The status code, cStat: exactly three digits as written; a missing or
// empty one raises too unless it is not `obrigatorio` (then it reads as 0).
int Status(const TFiscXmlNode* no, bool obrigatorio = true);
// A state's or body's IBGE code (cUF, cOrgao, cOrgaoAutor): two digits.
int CodigoIBGE(const TFiscXmlNode* no, const char* nome);
std::string Atributo(const TFiscXmlNode* no, const char* nome);
// A date-time with its UTC offset: the local date and time of the text.
TDateTime DataHora(const TFiscXmlNode* no, const char* nome);
// "1" production, "2" test; another text reads as production.
TFiscTipoAmbiente Ambiente(const TFiscXmlNode* no);
// The fields of a protNFe element's infProt into the protocol record;
// raises when the element has no infProt.
void Protocolo(const TFiscXmlNode& prot, TProcDFe& destino);
}  // namespace LeituraRetorno
