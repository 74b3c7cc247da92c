// The NF-e/NFC-e reader (NFe, nfeProc): a file chosen by the user or kept
// from an authority's answer. It raises Exception for what it cannot read.
#include "fiscal/nfe/FiscNFe.XmlReader.h"
#include "EntradaFuzz.h"
#include "platform/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    TNFe nfe;
    TNFeXmlReader leitor(&nfe);
    leitor.Arquivo = TextoFuzz(dados, tamanho);
    try {
        leitor.LerXml();
    } catch (const Exception&) {
    }
    return 0;
}
