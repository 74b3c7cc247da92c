#include "fiscal/nfe/FiscNFe.RetDistDFeInt.h"

#include <zlib.h>

#include "fiscal/base/FiscBase64.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/nfe/FiscNFe.LeituraRetorno.h"
#include "fiscal/xml/FiscXmlAttribute.h"
#include "fiscal/xml/FiscXmlNode.h"
#include "fiscal/xml/FiscXmlNodeList.h"

using namespace LeituraRetorno;

namespace {

// No document of the distribution comes near this; a larger one is refused
// rather than let a hostile answer take the memory.
constexpr size_t CMaximoDescompactado = 64u * 1024 * 1024;

// The bytes of a gzip stream; empty when they are not one.
std::string Descompactar(const std::string& compactado) {
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compactado.data()));
    z.avail_in = static_cast<uInt>(compactado.size());
    std::string saida;
    char bloco[16384];
    int r = Z_OK;
    while (r == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(bloco);
        z.avail_out = sizeof bloco;
        r = inflate(&z, Z_NO_FLUSH);
        saida.append(bloco, sizeof bloco - z.avail_out);
        if (saida.size() > CMaximoDescompactado) r = Z_MEM_ERROR;
    }
    inflateEnd(&z);
    return r == Z_STREAM_END ? saida : std::string();
}

}  // namespace

std::string TDocZipDFe::NomeSchema() const { return schema.substr(0, schema.find("_v")); }

bool TRetDistDFeInt::LerXml() {
    std::string nsuComFalha;
    const bool lido = LerRetorno(XmlRetorno, [&](const TFiscXmlNode& raiz) {
        versao = Atributo(&raiz, "versao");
        tpAmb = Ambiente(&raiz);
        verAplic = Texto(&raiz, "verAplic");
        cStat = Inteiro(&raiz, "cStat");
        xMotivo = Texto(&raiz, "xMotivo");
        dhResp = DataHora(&raiz, "dhResp");
        ultNSU = Texto(&raiz, "ultNSU");
        maxNSU = Texto(&raiz, "maxNSU");
        docZip.clear();
        if (const TFiscXmlNode* lote = Filho(&raiz, "loteDistDFeInt")) {
            for (const TFiscXmlNode* no : lote->Childrens().FindAllAnyNs("docZip")) {
                TDocZipDFe doc{Atributo(no, "NSU"), Atributo(no, "schema"), {}};
                try {
                    doc.XML = Descompactar(DecodificarBase64(no->Content()));
                } catch (const EFiscDFeException&) {
                    doc.XML.clear();
                }
                if (doc.XML.empty()) {
                    nsuComFalha = doc.NSU;
                    return false;
                }
                docZip.push_back(std::move(doc));
            }
        }
        return true;
    });
    if (!nsuComFalha.empty()) {
        docZip.clear();
        throw EFiscDFeException("Documento do NSU " + nsuComFalha + " não pôde ser descompactado");
    }
    return lido;
}
