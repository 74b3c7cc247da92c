#include "fiscal/nfe/FiscNFe.RetDistDFeInt.h"

#include <libxml/tree.h>
#include <zlib.h>

#include <regex>

#include "fiscal/base/FiscBase64.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/nfe/FiscNFe.LeituraRetorno.h"
#include "fiscal/xml/FiscXmlAttribute.h"
#include "fiscal/xml/FiscXmlNode.h"
#include "fiscal/xml/FiscXmlNodeList.h"

using namespace LeituraRetorno;

namespace {

// The documents of one batch, unpacked, stay under this together: a batch
// holds at most 50 documents of a few hundred KB, and an answer that unpacks
// past it is refused rather than let it take the memory.
constexpr size_t CMaximoLote = 64u * 1024 * 1024;

enum class TDescompactacao { Ok, Invalido, Excedido };

// The bytes of a gzip stream into `saida`, at most `limite` of them. Every
// member of the stream is read (gzip allows several, one after the other);
// a member cut short, or bytes after the last one, make it invalid.
TDescompactacao Descompactar(const std::string& compactado, size_t limite, std::string& saida) {
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return TDescompactacao::Invalido;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compactado.data()));
    z.avail_in = static_cast<uInt>(compactado.size());
    char bloco[16384];
    int r = Z_OK;
    while (r == Z_OK && saida.size() <= limite) {
        z.next_out = reinterpret_cast<Bytef*>(bloco);
        z.avail_out = sizeof bloco;
        r = inflate(&z, Z_NO_FLUSH);
        saida.append(bloco, sizeof bloco - z.avail_out);
        // The end of a member with more bytes after it: the next member.
        if (r == Z_STREAM_END && z.avail_in > 0) r = inflateReset(&z);
    }
    inflateEnd(&z);
    if (saida.size() > limite) return TDescompactacao::Excedido;
    return r == Z_STREAM_END && z.avail_in == 0 && !saida.empty() ? TDescompactacao::Ok : TDescompactacao::Invalido;
}

// The elements of the local name `nome` among `no`, its siblings after it and
// all they hold.
size_t Contar(xmlNodePtr no, const char* nome) {
    size_t n = 0;
    for (; no; no = no->next)
        if (no->type == XML_ELEMENT_NODE)
            n += (xmlStrEqual(no->name, BAD_CAST nome) ? 1 : 0) + Contar(no->children, nome);
    return n;
}

// The answer as the schema writes it: a layout version ("1.01") and every
// docZip in the one batch of the root. Anything else is a damaged or foreign
// answer, refused whole rather than read in part.
void ExigirForma(const TFiscXmlNode& raiz, const TFiscXmlNodeArray& documentos) {
    static const std::regex versao("[0-9]\\.[0-9]{2}");
    const xmlNodePtr no = raiz.XmlNode();
    if (!std::regex_match(Atributo(&raiz, "versao"), versao))
        throw EFiscException("A versão da resposta não é a de um leiaute");
    if (Contar(no, "docZip") != documentos.size())
        throw EFiscException("A resposta tem documentos fora do seu lote");
}

// The NSU of a document, when it has one, is the schema's 15 digits: it
// names the document and may name its file.
std::string NSU(const TFiscXmlNode& doc) {
    static const std::regex quinzeDigitos("[0-9]{15}");
    if (!xmlHasProp(doc.XmlNode(), BAD_CAST "NSU")) return {};
    std::string nsu = Atributo(&doc, "NSU");
    if (!std::regex_match(nsu, quinzeDigitos)) throw EFiscException("NSU de documento fora da forma");
    return nsu;
}

std::string Identificacao(const TDocZipDFe& doc, size_t posicao) {
    return doc.NSU.empty() ? "sem NSU (posição " + std::to_string(posicao) + " do lote)" : "do NSU " + doc.NSU;
}

}  // namespace

std::string TDocZipDFe::NomeSchema() const { return schema.substr(0, schema.find("_v")); }

bool TRetDistDFeInt::LerXml() {
    std::string falha;
    docZip.clear();
    const bool lido = LerRetorno(XmlRetorno, "retDistDFeInt", [&](const TFiscXmlNode& raiz) {
        const TFiscXmlNode* lote = Filho(&raiz, "loteDistDFeInt");
        const TFiscXmlNodeArray documentos = lote ? lote->Childrens().FindAllAnyNs("docZip") : TFiscXmlNodeArray{};
        ExigirForma(raiz, documentos);
        versao = Atributo(&raiz, "versao");
        tpAmb = Ambiente(&raiz);
        verAplic = Texto(&raiz, "verAplic");
        cStat = Status(&raiz);
        xMotivo = Texto(&raiz, "xMotivo");
        dhResp = DataHora(&raiz, "dhResp");
        Numero(&raiz, "ultNSU", 15);
        Numero(&raiz, "maxNSU", 15);
        ultNSU = Texto(&raiz, "ultNSU");
        maxNSU = Texto(&raiz, "maxNSU");
        size_t total = 0;
        for (const TFiscXmlNode* no : documentos) {
            TDocZipDFe doc{NSU(*no), Atributo(no, "schema"), {}};
            TDescompactacao r = TDescompactacao::Invalido;
            try {
                r = Descompactar(DecodificarBase64(TextoSimples(*no)), CMaximoLote - total, doc.XML);
            } catch (const EFiscDFeException&) {
            }
            if (r == TDescompactacao::Excedido)
                falha = "Os documentos do lote passam de " + std::to_string(CMaximoLote / (1024 * 1024)) +
                        " MiB descompactados: a resposta foi recusada";
            else if (r == TDescompactacao::Invalido)
                falha = "Documento " + Identificacao(doc, docZip.size() + 1) + " não pôde ser descompactado";
            if (!falha.empty()) return false;
            total += doc.XML.size();
            docZip.push_back(std::move(doc));
        }
        return true;
    });
    // A failure (told by `falha` or not) keeps no document of the batch.
    if (!lido) docZip.clear();
    if (!falha.empty()) throw EFiscDFeException(falha);
    return lido;
}
