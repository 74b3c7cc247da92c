// The batch-receipt answer (retConsReciNFe). The reader never raises.
#include "fiscal/nfe/FiscNFe.RetConsReci.h"
#include "EntradaFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    TRetConsReciNFe r;
    r.XmlRetorno = TextoFuzz(dados, tamanho);
    r.LerXml();
    return 0;
}
