// The service-status answer (retConsStatServ). The reader never raises.
#include "fiscal/nfe/FiscDFeComum.RetConsStatServ.h"
#include "EntradaFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    TRetConsStatServ r;
    r.XmlRetorno = TextoFuzz(dados, tamanho);
    r.LerXml();
    return 0;
}
