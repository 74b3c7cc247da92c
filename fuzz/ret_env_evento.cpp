// The event answers (retEnvEvento, procEventoNFe, NFeDFe, evento). The
// reader never raises.
#include "fiscal/nfe/FiscNFe.RetEnvEvento.h"
#include "EntradaFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    TRetEventoNFe r;
    r.XmlRetorno = TextoFuzz(dados, tamanho);
    r.LerXml();
    return 0;
}
