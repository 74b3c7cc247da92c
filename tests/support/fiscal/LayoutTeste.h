#pragma once
// The receipt layout of the fiscal component's tests: it prints nothing,
// keeps the component it is linked to and names the PDF a derived layout
// writes into `pdf_` (none until then). The tests override what they watch.
#include <string>

#include "fiscal/services/FiscDFeDANFe.h"

class TLayoutTeste : public TFiscDFeDANFe {
public:
    void ImprimirDANFE(const TNFe*) override {}
    void ImprimirDANFECancelado(const TNFe*) override {}
    void ImprimirDANFEResumido(const TNFe*) override {}
    void ImprimirDANFEPDF(const TNFe*) override {}
    void ImprimirDANFEPDF(std::ostream&, const TNFe*) override {}
    void ImprimirDANFEResumidoPDF(const TNFe*) override {}
    void ImprimirDANFEResumidoPDF(std::ostream&, const TNFe*) override {}
    void ImprimirEVENTO(const TNFe*) override {}
    void ImprimirEVENTOPDF(const TNFe*) override {}
    void ImprimirEVENTOPDF(std::ostream&, const TNFe*) override {}
    const std::string& ArquivoPDF() const override { return pdf_; }
    void SetIndexImpressaoIndividual(int) override {}
    TFiscTipoImpressao TipoDANFE() const override { return tiNFCe; }
    TFiscNFe* FiscNFe() const override { return componente_; }
    void SetFiscNFe(TFiscNFe* c) override { componente_ = c; }

protected:
    std::string pdf_;

private:
    TFiscNFe* componente_ = nullptr;
};
