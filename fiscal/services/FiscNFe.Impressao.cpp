// The component's prints of events and disablements, made by the linked
// receipt layout.
#include "fiscal/services/FiscDFeDANFe.h"
#include "fiscal/services/FiscNFe.h"

// A log hook that takes the error in hand leaves the print undone.
bool TFiscNFe::DANFEAssociado() {
    if (FDANFE) return true;
    GerarException("Componente DANFE não associado.");
    return false;
}

void TFiscNFe::ImprimirEvento() {
    if (DANFEAssociado()) FDANFE->ImprimirEVENTO();
}
void TFiscNFe::ImprimirEventoPDF() {
    if (DANFEAssociado()) FDANFE->ImprimirEVENTOPDF();
}
void TFiscNFe::ImprimirInutilizacao() {
    if (DANFEAssociado()) FDANFE->ImprimirINUTILIZACAO();
}
void TFiscNFe::ImprimirInutilizacaoPDF() {
    if (DANFEAssociado()) FDANFE->ImprimirINUTILIZACAOPDF();
}
