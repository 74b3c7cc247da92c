// The taxpayer-register answer (retConsCad). The reader never raises.
#include "fiscal/nfe/FiscNFe.RetConsCad.h"
#include "EntradaFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    TRetConsCad r;
    r.XmlRetorno = TextoFuzz(dados, tamanho);
    r.LerXml();
    return 0;
}
