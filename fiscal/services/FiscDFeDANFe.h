#pragma once
// What the fiscal component and its document list ask of the receipt layout
// linked to them (the layout lives in the printing layer, above this one):
// the print operations, the PDF file it last wrote, the note of a list to
// print and the print type, and the link back to the component.
#include <iosfwd>
#include <string>

#include "fiscal/codes/FiscCodigosNFe.h"

class TNFe;
class TFiscNFe;

class TFiscDFeDANFe {
public:
    virtual ~TFiscDFeDANFe() = default;

    // Without a note they work on the linked component's list.
    virtual void ImprimirDANFE(const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirDANFECancelado(const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirDANFEResumido(const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirDANFEPDF(const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirDANFEPDF(std::ostream& AStream, const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirDANFEResumidoPDF(const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirDANFEResumidoPDF(std::ostream& AStream, const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirEVENTO(const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirEVENTOPDF(const TNFe* ANFe = nullptr) = 0;
    virtual void ImprimirEVENTOPDF(std::ostream& AStream, const TNFe* ANFe = nullptr) = 0;
    // The disablement of a number range; a layout without that print raises
    // EFiscNFeException naming the operation.
    virtual void ImprimirINUTILIZACAO(const TNFe* ANFe = nullptr);
    virtual void ImprimirINUTILIZACAOPDF(const TNFe* ANFe = nullptr);

    // The full name of the last PDF file written.
    virtual const std::string& ArquivoPDF() const = 0;
    // The note of the component's list printed alone, counted from 0.
    virtual void SetIndexImpressaoIndividual(int indice) = 0;
    // Copied into a new document's print type.
    virtual TFiscTipoImpressao TipoDANFE() const = 0;

    // The component this layout prints for; set by the component when it
    // links the layout (nullptr when unlinked).
    virtual TFiscNFe* FiscNFe() const = 0;
    virtual void SetFiscNFe(TFiscNFe* componente) = 0;
};
