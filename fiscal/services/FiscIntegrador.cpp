/*
 * Keeps the list of components linked to this integrator, without duplicates, and unlinks every
 * one of them when the integrator is destroyed.
 */
#include "fiscal/services/FiscIntegrador.h"

#include <algorithm>

#include "fiscal/services/FiscDFe.h"

// The loop ends only because each SetIntegrador(nullptr) call removes that component from
// FComponentes.
TFiscIntegrador::~TFiscIntegrador() {
    // Each component clears its link, which takes it off the list.
    while (!FComponentes.empty()) FComponentes.back()->SetIntegrador(nullptr);
}

void TFiscIntegrador::Ligar(TFiscDFe* componente) {
    // A component already listed is not added twice.
    if (std::find(FComponentes.begin(), FComponentes.end(), componente) == FComponentes.end())
        FComponentes.push_back(componente);
}

void TFiscIntegrador::Desligar(TFiscDFe* componente) {
    // Erase-remove takes the component out; one that is not listed leaves the list unchanged.
    FComponentes.erase(std::remove(FComponentes.begin(), FComponentes.end(), componente), FComponentes.end());
}
