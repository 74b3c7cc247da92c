#pragma once
// The NFC-e receipt (80 mm): runs the receipt layout for one note, as a
// preview, on a printer, or as a PDF file or stream. The file is the PDF
// folder followed by the note's access key and "-nfe.pdf", unless a document
// name is set.
#include <QFont>

#include <iosfwd>
#include <string>

#include "printing/receipt/FiscLogoCarregado.h"
#include "printing/receipt/FiscNFeDANFCEClass.h"

enum TFiscNFeDANFCeFiltro { fiNenhum, fiPDF, fiHTML };

class TReport;

class TFiscNFeDANFCeReport : public TFiscNFeDANFCEClass {
public:
    TFiscNFeDANFCeReport();

    QFont FonteLinhaItem;
    int TamanhoLogoHeight = 50;  // pixels
    int TamanhoLogoWidth = 77;

    void ImprimirDANFE(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFECancelado(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumido(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEPDF(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEPDF(std::ostream& AStream, const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumidoPDF(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumidoPDF(std::ostream& AStream, const TNFe* ANFe = nullptr) override;
    void ImprimirEVENTO(const TNFe* ANFe = nullptr) override;
    void ImprimirEVENTOPDF(const TNFe* ANFe = nullptr) override;
    void ImprimirEVENTOPDF(std::ostream& AStream, const TNFe* ANFe = nullptr) override;

    // The picture of Logo, decoded once for a run of documents.
    std::shared_ptr<const QImage> ImagemLogo() const { return FLogo.Imagem(Logo); }

protected:
    std::string NomeClasse() const override { return "TFiscNFeDANFCeReport"; }

private:
    enum class TLayout { Venda, Cancelamento };
    const TNFe& Nota(const TNFe* ANFe) const;
    void Executar(const TNFe& nfe, TLayout layout, bool resumido, TFiscNFeDANFCeFiltro filtro,
                  std::ostream* stream = nullptr);
    void AjustarReport(TReport& r, const TNFe& nfe, TLayout layout) const;
    std::string ArquivoDestino(const TNFe& nfe) const;

    mutable TFiscLogoCarregado FLogo;
};
