#include "printing/posprinter/FiscPosPrinter.h"

void TFiscPosPrinter::Ativar() { throw ENaoImplementado("Impressora POS (Ativar)"); }

void TFiscPosPrinter::Desativar() { throw ENaoImplementado("Impressora POS (Desativar)"); }

void TFiscPosPrinter::Imprimir(const std::string&, bool, bool, bool, int) {
    throw ENaoImplementado("Impressora POS (Imprimir)");
}
