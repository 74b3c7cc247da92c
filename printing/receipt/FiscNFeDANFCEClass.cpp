/*
 * Implements the pair of item-line options that exclude each other, and the text of a payment
 * line.
 */
#include "printing/receipt/FiscNFeDANFCEClass.h"

void TFiscNFeDANFCEClass::SetImprimeEmUmaLinha(bool valor) {
    FImprimeEmUmaLinha = valor;
    // Turning one option on turns the other off; turning it off leaves the other as it was.
    if (valor) FImprimeEmDuasLinhas = false;
}

void TFiscNFeDANFCEClass::SetImprimeEmDuasLinhas(bool valor) {
    FImprimeEmDuasLinhas = valor;
    if (valor) FImprimeEmUmaLinha = false;
}

std::string TFiscNFeDANFCEClass::ManterDescricaoPagamentos(const TpagCollectionItem& aPagto) const {
    const std::string forma = FormaPagamentoToDescricao(aPagto.tPag, aPagto.xPag) + " ";
    try {
        std::string r;
        // With the default choices, a payment reads as its form and then its brand, each followed
        // by a blank.
        if (DescricaoPagamentos.count(icaTipo)) r += forma;
        // The brand is described only for values up to bcOutros.
        if (DescricaoPagamentos.count(icaBandeira) && aPagto.tBand <= bcOutros)
            r += BandeiraCartaoToDescricao(aPagto.tBand) + " ";
        if (DescricaoPagamentos.count(icaAutorizacao) && !aPagto.cAut.empty()) r += "- Aut: " + aPagto.cAut;
        return r;
    } catch (const std::exception&) {
        return forma;
    }
}
