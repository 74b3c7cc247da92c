// The protocol-query answer (retConsSitNFe) with its protocol, cancellation
// and events. The reader never raises.
#include "fiscal/nfe/FiscNFe.RetConsSit.h"
#include "EntradaFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    TRetConsSitNFe r("");
    r.XmlRetorno = TextoFuzz(dados, tamanho);
    r.LerXml();
    return 0;
}
