/*
 * Reads tax-authority answers in two stages: LerRetorno parses the text and validates the whole
 * tree, and only then hands the root to a caller's reader. Inside that reader, the field functions
 * (Filho, Texto, Numero, Forma, Status and the rest) raise EFiscException on anything outside the
 * schema's form. LerRetorno catches every such std::exception and returns false, so a reader never
 * needs its own try block. Filho is the common lookup, and the text readers all go through
 * TextoSimples.
 */
#include "fiscal/nfe/FiscNFe.LeituraRetorno.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include <libxml/tree.h>

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/model/FiscDFe.ProcDFe.h"
#include "fiscal/xml/FiscXmlDocument.h"
#include "fiscal/xml/FiscXmlNode.h"
#include "fiscal/xml/FiscXmlRotinas.h"
#include "fiscal/xml/Signature.h"

namespace LeituraRetorno {

namespace {

// Every field refusal goes through here, so each one names the field in the same message form.
[[noreturn]] void CampoRecusado(const char* nome, const std::string& descricao) {
    throw EFiscException("Campo " + std::string(nome) + " da resposta não é " + descricao);
}

bool Elemento(xmlNodePtr no) { return no->type == XML_ELEMENT_NODE; }

bool TextoNaoVazio(xmlNodePtr no) {
    // Only text and CDATA nodes count. Comments and processing instructions never make an element
    // mixed.
    if (no->type != XML_TEXT_NODE && no->type != XML_CDATA_SECTION_NODE) return false;
    const char* texto = reinterpret_cast<const char*>(no->content);
    return texto && std::string_view(texto).find_first_not_of(" \t\r\n") != std::string_view::npos;
}

// Raises at the first element (the root and all it holds) that holds both
// elements and text other than blanks: a text beside the fields, or a
// field whose text is split by an element, has no reading of its own.
void ExigirSemConteudoMisto(xmlNodePtr raiz) {
    // Uses an explicit stack instead of recursion, so a deeply nested answer does not deepen the
    // call stack. Elements are visited depth-first, last child first.
    std::vector<xmlNodePtr> pendentes{raiz};
    while (!pendentes.empty()) {
        const xmlNodePtr no = pendentes.back();
        pendentes.pop_back();
        bool elementos = false, texto = false;
        for (xmlNodePtr filho = no->children; filho; filho = filho->next) {
            if (Elemento(filho)) {
                elementos = true;
                pendentes.push_back(filho);
            }
            // Element children also pass through TextoNaoVazio, which returns false for them.
            texto = texto || TextoNaoVazio(filho);
        }
        // Blank text between child elements is allowed. Only a non-blank text next to an element
        // raises.
        if (elementos && texto)
            throw EFiscException("O elemento " + std::string(reinterpret_cast<const char*>(no->name)) +
                                 " da resposta mistura texto e elementos");
    }
}

bool NoNamespace(xmlNodePtr no, const char* uri) { return no->ns && xmlStrEqual(no->ns->href, BAD_CAST uri); }

// Raises at the first element of the answer outside the NF-e's namespace:
// its schema puts every element there but the signature (XML-DSig's
// namespace, with all it holds). A result in no namespace, in another one
// or in the service's is not the authority's answer, however it reads.
void ExigirNamespaceNFe(xmlNodePtr raiz) {
    std::vector<xmlNodePtr> pendentes{raiz};
    while (!pendentes.empty()) {
        const xmlNodePtr no = pendentes.back();
        pendentes.pop_back();
        // Signature is exempt only when it is also in the XML-DSig namespace. A Signature in the
        // NF-e namespace is checked, and its children walked, like any other element.
        const bool assinatura = xmlStrEqual(no->name, BAD_CAST "Signature") && NoNamespace(no, CXmlDSigNamespace);
        if (!assinatura && !NoNamespace(no, kNamespaceNFe))
            throw EFiscException("O elemento " + std::string(reinterpret_cast<const char*>(no->name)) +
                                 " da resposta está fora do namespace da NF-e");
        // The signature's subtree is never walked, so its children in the XML-DSig namespace pass.
        if (assinatura) continue;
        for (xmlNodePtr filho = no->children; filho; filho = filho->next)
            if (Elemento(filho)) pendentes.push_back(filho);
    }
}

}  // namespace

bool LerRetorno(const std::string& xml, const std::function<bool(const TFiscXmlNode& raiz)>& ler) {
    if (xml.empty()) return false;
    try {
        TFiscXmlDocument documento;
        documento.LoadFromXml(xml);
        const TFiscXmlNode* raiz = documento.Root();
        // A missing root, or a failed declared-prefix check, returns false without raising.
        if (!raiz || !documento.NamespacesDeclarados()) return false;
        // Both tree checks run before `ler`, so no field is read from an answer that would be
        // refused.
        ExigirNamespaceNFe(raiz->XmlNode());
        ExigirSemConteudoMisto(raiz->XmlNode());
        return ler(*raiz);
    } catch (const std::exception&) {
        return false;
    }
}

bool LerRetorno(const std::string& xml, const std::string& nomeRaiz,
                const std::function<bool(const TFiscXmlNode& raiz)>& ler) {
    // `&&` short-circuits, so `ler` runs only when the root's local name matches, whatever prefix
    // it has.
    return LerRetorno(xml, [&](const TFiscXmlNode& raiz) { return raiz.LocalName() == nomeRaiz && ler(raiz); });
}

const TFiscXmlNode* Filho(const TFiscXmlNode* no, const char* nome) {
    if (!no) return nullptr;
    // Looks only at direct children, matched by local name in any namespace. A repeated field
    // raises rather than picking one of the copies.
    const TFiscXmlNodeArray achados = no->Childrens().FindAllAnyNs(nome);
    if (achados.size() > 1) throw EFiscException("Campo " + std::string(nome) + " repetido na resposta");
    return achados.empty() ? nullptr : achados.front();
}

std::string TextoSimples(const TFiscXmlNode& campo) {
    // Only element children make the field refused. Comments inside the field are allowed.
    for (xmlNodePtr filho = campo.XmlNode()->children; filho; filho = filho->next)
        if (Elemento(filho)) CampoRecusado(campo.LocalName().c_str(), "um texto: contém elementos");
    return campo.Content();
}

std::string Texto(const TFiscXmlNode* no, const char* nome) {
    const TFiscXmlNode* campo = Filho(no, nome);
    // Texto trims the field's text; Forma and Status match the text untrimmed.
    return campo ? fiscstr::Trim(TextoSimples(*campo)) : std::string();
}

long long Numero(const TFiscXmlNode* no, const char* nome, size_t maximo, size_t minimo) {
    const std::string texto = Texto(no, nome);
    // A missing field, an empty one and "0" all read as 0.
    if (texto.empty()) return 0;
    const bool digitos = !texto.empty() && std::all_of(texto.begin(), texto.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    // Leading zeros count toward the length, so with maximo 4 the text "00123" is refused. The
    // 18-digit cap keeps stoll inside the long long range, whose maximum has 19 digits.
    if (!digitos || texto.size() < minimo || texto.size() > maximo || texto.size() > 18)
        CampoRecusado(nome, "um número de " +
                                (minimo == maximo ? std::to_string(maximo)
                                                  : std::to_string(minimo) + " a " + std::to_string(maximo)) +
                                " dígitos");
    return std::stoll(texto);
}

std::string Forma(const TFiscXmlNode* no, const char* nome, const std::regex& forma, const char* descricao) {
    const TFiscXmlNode* filho = Filho(no, nome);
    std::string texto = filho ? TextoSimples(*filho) : std::string();
    // An empty text skips the match, so a missing field is never refused here.
    if (!texto.empty() && !std::regex_match(texto, forma)) CampoRecusado(nome, descricao);
    return texto;
}

int Inteiro(const TFiscXmlNode* no, const char* nome, size_t maximo, size_t minimo) {
    // Capping at 9 digits keeps the value within int: at most 999,999,999.
    return static_cast<int>(Numero(no, nome, std::min<size_t>(maximo, 9), minimo));
}

int Status(const TFiscXmlNode* no, bool obrigatorio) {
    static const std::regex tresDigitos("[0-9]{3}");
    const std::string texto = Forma(no, "cStat", tresDigitos, "um código de 3 dígitos");
    // Forma has already matched exactly three digits, so stoi cannot fail here. A text of "0"
    // never reaches it.
    if (!texto.empty()) return std::stoi(texto);
    if (obrigatorio) throw EFiscException("A resposta não tem o campo cStat");
    return 0;
}

// Exactly two digits: "35" reads as 35, while "5" and "035" raise.
int CodigoIBGE(const TFiscXmlNode* no, const char* nome) { return Inteiro(no, nome, 2, 2); }

std::string Atributo(const TFiscXmlNode* no, const char* nome) {
    // A null node reads as an empty attribute.
    return no ? ObterConteudoAtributo(no->Attributes().Items(std::string(nome))) : std::string();
}

TDateTime DataHora(const TFiscXmlNode* no, const char* nome) {
    // The UTC offset is dropped before parsing, so the date-time keeps the clock time as written.
    // An empty field gives a default TDateTime.
    const std::string texto = RemoverFusoHorario(Texto(no, nome));
    return texto.empty() ? TDateTime() : TextoISOParaDataHora(texto);
}

TFiscTipoAmbiente Ambiente(const TFiscXmlNode* no) {
    bool ok = false;
    // `ok` is never checked, so an unknown tpAmb does not raise.
    return StrToTpAmb(ok, Texto(no, "tpAmb"));
}

void Protocolo(const TFiscXmlNode& prot, TProcDFe& destino) {
    const TFiscXmlNode* inf = Filho(&prot, "infProt");
    // Raising here makes LerRetorno return false for the whole answer.
    if (!inf) throw EFiscException("Protocolo sem infProt");
    destino.tpAmb = Ambiente(inf);
    destino.verAplic = Texto(inf, "verAplic");
    destino.chDFe = Texto(inf, "chNFe");
    destino.dhRecbto = DataHora(inf, "dhRecbto");
    destino.nProt = Texto(inf, "nProt");
    destino.digVal = Texto(inf, "digVal");
    destino.cStat = Status(inf);
    destino.xMotivo = Texto(inf, "xMotivo");
    // cMsg may be up to four digits; a missing one reads as 0.
    destino.cMsg = Inteiro(inf, "cMsg", 4);
    destino.xMsg = Texto(inf, "xMsg");
}

}  // namespace LeituraRetorno
