// The disablement answer (retInutNFe, procInutNFe). The reader never raises.
#include "fiscal/nfe/FiscNFe.RetInut.h"
#include "EntradaFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    TRetInutNFe r;
    r.XmlRetorno = TextoFuzz(dados, tamanho);
    r.LerXml();
    return 0;
}
