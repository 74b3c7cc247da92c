/*
 * Base bodies of the two disablement prints, reached only when a layout does not override them;
 * the note is ignored.
 */
#include "fiscal/services/FiscDFeDANFe.h"

#include "fiscal/base/FiscExceptions.h"

void TFiscDFeDANFe::ImprimirINUTILIZACAO(const TNFe*) {
    throw EFiscNFeException("ImprimirINUTILIZACAO não implementado neste layout");
}

void TFiscDFeDANFe::ImprimirINUTILIZACAOPDF(const TNFe*) {
    throw EFiscNFeException("ImprimirINUTILIZACAOPDF não implementado neste layout");
}
