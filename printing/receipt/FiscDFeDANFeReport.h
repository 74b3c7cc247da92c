#pragma once
// The fiscal document's printed forms: the print operations a layout
// implements and the rules that turn document fields into printed text and
// values (codes, descriptions, payment lines, net item values, discounts).
#include <initializer_list>
#include <iosfwd>
#include <string>

#include "fiscal/model/FiscNFe.Classes.h"
#include "fiscal/services/FiscDFeDANFe.h"
#include "platform/Currency.h"
#include "printing/receipt/FiscDFeReport.h"

enum TTributos { trbNenhum, trbNormal, trbSeparadamente };
enum TinfAdcProd { infNenhum, infDescricao, infSeparadamente };
enum TValorLiquido { TVLFrete, TVLDesconto, TVLOutros, TVLSeguros };

class TFiscDFeDANFeReport : public TFiscDFeReport, public TFiscDFeDANFe {
public:
    TFiscTipoImpressao TipoDANFE() const override { return FTipoDANFE; }
    virtual void SetTipoDANFE(TFiscTipoImpressao valor) { FTipoDANFE = valor; }
    const std::string& ArquivoPDF() const override { return TFiscDFeReport::ArquivoPDF(); }
    void SetIndexImpressaoIndividual(int indice) override { IndexImpressaoIndividual = indice; }
    // Linked from the component's side (TFiscNFe::SetDANFE sets this back-link);
    // a layout destroyed while linked unlinks itself.
    TFiscNFe* FiscNFe() const override { return FFiscNFe; }
    void SetFiscNFe(TFiscNFe* componente) override { FFiscNFe = componente; }
    ~TFiscDFeDANFeReport() override;

    bool QuebraLinhaEmDetalhamentos = true;
    bool ImprimeTotalLiquido = false;
    TTributos ImprimeTributos = trbNormal;
    bool ExibeICMSDesoneradoComoDesconto = false;
    bool ExibeTotalTributosItem = false;
    TinfAdcProd ExibeInforAdicProduto = infDescricao;
    bool ImprimeCodigoEan = false;
    bool ImprimeInfContr = true;
    bool ImprimeNomeFantasia = false;
    bool ImprimeXPedNItemPed = false;
    std::string Protocolo;
    bool Cancelada = false;
    Currency vTribFed;
    Currency vTribEst;
    Currency vTribMun;
    std::string FonteTributos;
    std::string ChaveTributos;

    // The print operations; a layout implements those it offers, the others
    // say they are not available. Without a note they work on the linked
    // fiscal component's list.
    void ImprimirDANFE(const TNFe* ANFe = nullptr) override;
    // Sets Cancelada around ImprimirDANFE.
    void ImprimirDANFECancelado(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumido(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEPDF(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEPDF(std::ostream& AStream, const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumidoPDF(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumidoPDF(std::ostream& AStream, const TNFe* ANFe = nullptr) override;
    void ImprimirEVENTO(const TNFe* ANFe = nullptr) override;
    void ImprimirEVENTOPDF(const TNFe* ANFe = nullptr) override;
    void ImprimirEVENTOPDF(std::ostream& AStream, const TNFe* ANFe = nullptr) override;
    // Forms no layout of this system draws (the number-range disablement and
    // the "green" receipt): each says so.
    virtual void ImprimirINUTILIZACAO(const TNFe* ANFe = nullptr);
    virtual void ImprimirINUTILIZACAOPDF(const TNFe* ANFe = nullptr);
    virtual void ImprimirINUTILIZACAOPDF(std::ostream& AStream, const TNFe* ANFe = nullptr);
    virtual void ImprimirCupomVerde(const std::string& QRCode, const std::string& MsgRodape, const TNFe* ANFe = nullptr);

    // The note an operation prints: the one given, else the first of the
    // linked component's list; raises "Componente FiscNFe não atribuído"
    // without either.
    const TNFe& NotaAImprimir(const TNFe* ANFe) const;

    // "\r\n" with QuebraLinhaEmDetalhamentos, else " - ".
    std::string SeparadorDetalhamentos() const;
    // The character that breaks the document's long texts into lines.
    std::string CaractereQuebraDeLinha() const;

    std::string ManterCodigo(const std::string& scEAN, const std::string& scProd) const;
    std::string ManterNomeImpresso(const std::string& sXNome, const std::string& sXFant) const;
    std::string ManterUnidades(const std::string& sUCom, const std::string& sUTrib) const;
    std::string ManterQuantidades(double dQCom, double dQTrib) const;
    std::string ManterValoresUnitarios(double dVCom, double dVTrib) const;
    std::string ManterInfAdFisco(const TNFe& ANFe) const;
    std::string TrataDocumento(const std::string& sCNPJCPF) const;
    std::string ManterinfAdProd(const TNFe& aNFE, int inItem) const;
    std::string ManterXPedNItemPed(const TNFe& aNFE, int inItem) const;
    std::string ManterXProd(const TNFe& aNFE, int inItem) const;
    std::string ManterInfCompl(const TNFe& ANFe) const;
    std::string ManterInfContr(const TNFe& ANFe) const;
    std::string ManterObsFisco(const TNFe& ANFe) const;
    std::string ManterProcreferenciado(const TNFe& ANFe) const;
    std::string ManterVprod(Currency dVProd, Currency dvDesc) const;
    std::string ManterCst(TCRT dCRT, TCSOSNIcms dCSOSN, TCSTIcms dCST) const;
    std::string ManterdvTotTrib(Currency dvTotTrib) const;

    Currency CalcularValorDescontoItem(const TNFe& ANFE, int ANItem) const;
    Currency CalcularValorDescontoTotal(const TNFe& ANFE) const;
    Currency CalcularValorLiquidoItem(const TNFe& ANFE, int ANItem,
                                      std::initializer_list<TValorLiquido> ATipoCalculo) const;
    Currency CalcularValorLiquidoItem(const TNFe& ANFE, int ANItem) const;

protected:
    // The linked component's folder levels for the note being printed.
    std::string SubpastaPDF(const std::string& pasta) const override;
    // The run-time class name, for the "não implementado" messages.
    virtual std::string NomeClasse() const { return "TFiscDFeDANFeReport"; }

private:
    [[noreturn]] void NaoImplementado(const std::string& operacao) const;

    TFiscTipoImpressao FTipoDANFE = tiRetrato;
    TFiscNFe* FFiscNFe = nullptr;
};

// "00.000.000/0000-00" / "000.000.000-00" from the digits (zero-padded).
std::string FormatarCNPJ(const std::string& cnpj);
std::string FormatarCPF(const std::string& cpf);
