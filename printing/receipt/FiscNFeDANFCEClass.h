#pragma once
// The settings of the NFC-e receipt: roll width, how items and payments are
// printed, the QR code's position.
#include <set>

#include "printing/receipt/FiscDFeDANFeReport.h"

enum TDescricaoPagamento { icaTipo, icaBandeira, icaAutorizacao };

class TFiscNFeDANFCEClass : public TFiscDFeDANFeReport {
public:
    int LarguraBobina = 302;  // pixels at 96 per inch: 80 mm
    bool ImprimeDescAcrescItem = true;
    bool ImprimeItens = true;
    bool ImprimeQRCodeLateral = false;
    bool ImprimeLogoLateral = false;
    int EspacoFinal = 38;  // pixels
    std::set<TDescricaoPagamento> DescricaoPagamentos = {icaTipo, icaBandeira};
    bool FormatarNumeroDocumento = true;
    Currency vTroco;
    bool ViaConsumidor = false;

    bool ImprimeEmUmaLinha() const { return FImprimeEmUmaLinha; }
    void SetImprimeEmUmaLinha(bool valor);
    bool ImprimeEmDuasLinhas() const { return FImprimeEmDuasLinhas; }
    void SetImprimeEmDuasLinhas(bool valor);

    // The payment line: form, brand and authorisation as chosen.
    virtual std::string ManterDescricaoPagamentos(const TpagCollectionItem& aPagto) const;

protected:
    std::string NomeClasse() const override { return "TFiscNFeDANFCEClass"; }

private:
    bool FImprimeEmUmaLinha = false;
    bool FImprimeEmDuasLinhas = false;
};
