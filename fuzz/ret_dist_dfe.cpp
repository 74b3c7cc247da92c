// The DF-e distribution answer (retDistDFeInt) with its documents in gzip
// and Base64. A document that does not unpack raises EFiscDFeException.
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/nfe/FiscNFe.RetDistDFeInt.h"
#include "EntradaFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    TRetDistDFeInt r;
    r.XmlRetorno = TextoFuzz(dados, tamanho);
    try {
        r.LerXml();
    } catch (const EFiscDFeException&) {
    }
    return 0;
}
