// The masking of the secrets (the NFC-e's CSC, codigoCsc) of what is saved
// or traced of an exchange with the authority. Properties, for any text:
// what comes out, read as a reader of the saved file reads it (entities
// expanded), has every codigoCsc element and attribute masked, and a value
// a codigoCsc of the input held (as such a reader reads it) appears in it no
// more often than in the rest of the input's document; a text that does
// not read is withheld whole, as is markup of a form that may hide the
// name; masking twice changes nothing more. A text names codigoCsc when its
// bytes do or its text in an encoding a reader may apply to it does (the
// one libxml2 guesses from its first bytes, or one an XML declaration in it
// names, also escaped or past the start); a text that names it so is never
// given back unchanged unless it reads with every codigoCsc masked.
#include <cstdlib>
#include <string>
#include <vector>

#include "fiscal/xml/FiscMascaraSegredos.h"
#include "EntradaFuzz.h"
#include "SegredosFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string entrada = TextoFuzz(dados, tamanho);
    const std::string saida = MascararSegredos(entrada);
    if (!Menciona(entrada)) {
        // Markup of a refused form may hide the name: withheld whole, or unchanged.
        if (saida != entrada && !(saida.starts_with(Omitido) && SemSegredos(saida))) std::abort();  // changed otherwise
        return 0;
    }
    if (!SemSegredos(saida)) std::abort();  // a text that no longer reads, or a secret left in its place
    if (saida.starts_with(Omitido)) return 0;
    std::vector<std::string> deEntrada;
    std::string resto;
    Le(entrada, deEntrada, &resto);
    for (const std::string& v : deEntrada)
        if (v.size() >= 6 && v != Mascara && Vezes(saida, v) > Vezes(resto, v))
            std::abort();  // the secret survives where the document does not hold it but as a secret
    if (MascararSegredos(saida) != saida) std::abort();
    return 0;
}
