// The answer of the NFC-e security-code administration (retAdmCscNFCe). The
// reader never raises.
#include "fiscal/nfe/FiscNFe.RetAdmCscNFCe.h"
#include "EntradaFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    TRetAdmCscNFCe r;
    r.XmlRetorno = TextoFuzz(dados, tamanho);
    r.LerXml();
    return 0;
}
