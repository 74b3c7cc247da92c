// The DF-e distribution answer (retDistDFeInt) with its documents in gzip
// and Base64. A document that does not unpack raises EFiscDFeException.
// Properties: a batch counted as read is whole: one document per docZip of
// an answer in UTF-8 (counted by libxml2 apart from the reader; other bytes
// are read as Windows-1252 by design), each exactly what a strict reference
// decoder makes of its docZip (Base64 of RFC 4648 with XML's blanks, every
// gzip member, no byte after the last); a batch refused keeps none of its
// documents, whether it raised or read as false (an answer out of its form:
// another root, a docZip outside the batch, an NSU of another form). The
// seeds hold sound docZips, so the runs reach the unpacking.
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/nfe/FiscNFe.RetDistDFeInt.h"
#include "platform/Utf8.h"
#include "EntradaFuzz.h"
#include "XmlFuzz.h"

namespace {

// The docZip texts of the answer, by local name, anywhere in it.
std::vector<std::string> DocZipsDoTexto(const std::string& texto) {
    std::vector<std::string> textos;
    const XmlDoc doc = LeXml(texto);
    if (!doc) return textos;
    std::vector<xmlNodePtr> docZips;
    Procura(xmlDocGetRootElement(doc.get()), "docZip", docZips);
    for (xmlNodePtr no : docZips) textos.push_back(Conteudo(no));
    return textos;
}

// Base64 by the letter of RFC 4648, XML's blanks aside: four characters of
// the alphabet at a time, "=" only to pad the last group, unused bits zero.
std::optional<std::string> Base64Estrito(const std::string& texto) {
    static const char alfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string limpo;
    for (char c : texto)
        if (!std::strchr(" \t\r\n", c) || c == '\0') limpo += c;
    if (limpo.size() % 4 != 0) return std::nullopt;
    std::string bytes;
    unsigned bits = 0;
    int quantos = 0;
    for (std::size_t i = 0; i < limpo.size(); ++i) {
        if (limpo[i] == '=') {
            const std::size_t pad = limpo.size() - i;
            if (pad > 2 || limpo.find_first_not_of('=', i) != std::string::npos) return std::nullopt;
            break;
        }
        const char* p = limpo[i] ? std::strchr(alfabeto, limpo[i]) : nullptr;
        if (!p) return std::nullopt;
        bits = (bits << 6) | static_cast<unsigned>(p - alfabeto);
        quantos += 6;
        if (quantos >= 8) {
            quantos -= 8;
            bytes += static_cast<char>((bits >> quantos) & 0xFF);
        }
    }
    if ((bits & ((1u << quantos) - 1)) != 0) return std::nullopt;
    return bytes;
}

// Every gzip member of the bytes, one after the other, and nothing after
// the last one; nothing for anything else.
std::optional<std::string> Gunzip(const std::string& bytes) {
    std::string saida;
    std::size_t lido = 0;
    do {
        z_stream z{};
        if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + lido));
        z.avail_in = static_cast<uInt>(bytes.size() - lido);
        int r = Z_OK;
        char bloco[16384];
        while (r == Z_OK) {
            z.next_out = reinterpret_cast<Bytef*>(bloco);
            z.avail_out = sizeof bloco;
            r = inflate(&z, Z_NO_FLUSH);
            saida.append(bloco, sizeof bloco - z.avail_out);
        }
        lido = bytes.size() - z.avail_in;
        inflateEnd(&z);
        if (r != Z_STREAM_END) return std::nullopt;
    } while (lido < bytes.size());
    return saida;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    TRetDistDFeInt r;
    r.XmlRetorno = TextoFuzz(dados, tamanho);
    bool lida = false;
    try {
        lida = r.LerXml();
    } catch (const EFiscDFeException&) {
        if (!r.docZip.empty()) std::abort();  // refused, and documents of it kept
        return 0;
    }
    if (!lida && !r.docZip.empty()) std::abort();  // refused, and documents of it kept
    if (!lida || !utf8::IsValid(r.XmlRetorno)) return 0;
    const std::vector<std::string> textos = DocZipsDoTexto(r.XmlRetorno);
    if (r.docZip.size() != textos.size()) std::abort();  // a document lost or invented
    for (std::size_t i = 0; i < textos.size(); ++i) {
        const std::optional<std::string> bytes = Base64Estrito(textos[i]);
        if (!bytes) std::abort();  // taken from a text that is not Base64
        const std::optional<std::string> xml = Gunzip(*bytes);
        if (!xml || xml->empty()) std::abort();  // taken from what is not whole gzip
        if (r.docZip[i].XML != *xml) std::abort();  // another document than the one sent
    }
    return 0;
}
