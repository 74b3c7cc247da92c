#pragma once
// Reads the text of one NF-e or NFC-e back into the document model: the
// document itself (root NFe) or the authorised wrapper (root nfeProc, also
// procNFe) with its protocol. Each known element is looked up by name and its
// text converted into the model's type; sizes, required elements and the order
// of elements are not checked, unknown elements are ignored.
//
// A group that is absent leaves its model object as it was; a group that is
// present assigns every field its step knows (an absent child gives the empty
// value of its conversion). Every failure is raised to the caller.
//
// The class is split by group family:
//   FiscNFe.XmlReader.cpp          frame, protocol, QR-code block, typed fields
//   FiscNFe.XmlReader.Ide.cpp      identification, parties, places, agricultural group
//   FiscNFe.XmlReader.Det.cpp      items, products and their sub-groups
//   FiscNFe.XmlReader.Imposto.cpp  taxes of an item
//   FiscNFe.XmlReader.Total.cpp    totals, transport, billing, payment, closing groups
//   FiscNFe.XmlReader.Reforma.cpp  IBS, CBS and the selective tax
#include <string>
#include <string_view>

#include "fiscal/model/FiscNFe.Classes.h"
#include "fiscal/xml/FiscXmlReader.h"
#include "platform/Exception.h"

class TNFeXmlReader : public TFiscXmlReader {
public:
    // The model is not owned: it belongs to the document list's item.
    explicit TNFeXmlReader(TNFe* AOwner);

    TNFe* NFe;

    // Reads Arquivo into NFe; true whenever it returns.
    bool LerXml() override;

private:
    // ---- frame
    void LerProtNFe(const TFiscXmlNode* protNFe);
    void LerInfNFe(const TFiscXmlNode* infNFe);
    void LerInfNFeSupl(const TFiscXmlNode* infNFeSupl);
    bool VersaoMinima(double versao) const { return NFe->infNFe.Versao >= versao; }

    // ---- identification, parties and places
    void LerIde(const TFiscXmlNode* ide);
    void LerNFref(const TFiscXmlNode* NFref);
    void LerGCompraGov(const TFiscXmlNode* gCompraGov);
    void LerGPagAntecipado(const TFiscXmlNode* gPagAntecipado);
    void LerEmit(const TFiscXmlNode* emit);
    template <class TEndereco>
    void LerEndereco(const TFiscXmlNode* ender, TEndereco& endereco);
    void LerAvulsa(const TFiscXmlNode* avulsa);
    void LerDest(const TFiscXmlNode* dest);
    template <class TLocal>
    void LerLocal(const TFiscXmlNode* local, TLocal& destino);
    void LerAutXML(const TFiscXmlNode* infNFe);
    void LerAgropecuario(const TFiscXmlNode* agropecuario);

    // ---- items and products
    void LerDet(const TFiscXmlNode* det);
    void LerObsItem(const TFiscXmlNode* obs, TobsItem& destino);
    void LerProd(const TFiscXmlNode* prod, TProd& Prod);
    void LerCredPresumido(const TFiscXmlNode* prod, TProd& Prod);
    void LerDI(const TFiscXmlNode* prod, TProd& Prod);
    void LerDetExport(const TFiscXmlNode* prod, TProd& Prod);
    void LerRastro(const TFiscXmlNode* prod, TProd& Prod);
    void LerVeicProd(const TFiscXmlNode* veicProd, TveicProd& veic);
    void LerMed(const TFiscXmlNode* prod, TProd& Prod);
    void LerArma(const TFiscXmlNode* prod, TProd& Prod);
    void LerComb(const TFiscXmlNode* comb, TComb& Comb);

    // ---- taxes of an item
    void LerImposto(const TFiscXmlNode* imposto, TImposto& Imposto);
    void LerICMS(const TFiscXmlNode* ICMS, TICMS& icms);
    void LerGrupoICMS(const TFiscXmlNode* grupo, TICMS& icms);
    void LerICMSUFDest(const TFiscXmlNode* ICMSUFDest, TICMSUFDest& destino);
    void LerIPI(const TFiscXmlNode* IPI, TIPI& ipi);
    void LerII(const TFiscXmlNode* II, TII& ii);
    void LerPIS(const TFiscXmlNode* PIS, TPIS& pis);
    void LerPISST(const TFiscXmlNode* PISST, TPISST& pisst);
    void LerCOFINS(const TFiscXmlNode* COFINS, TCOFINS& cofins);
    void LerCOFINSST(const TFiscXmlNode* COFINSST, TCOFINSST& cofinsst);
    void LerISSQN(const TFiscXmlNode* ISSQN, TISSQN& issqn);

    // ---- totals, transport, billing, payment and the closing groups
    void LerTotal(const TFiscXmlNode* total);
    void LerICMSTot(const TFiscXmlNode* ICMSTot);
    void LerISSQNtot(const TFiscXmlNode* ISSQNtot);
    void LerRetTrib(const TFiscXmlNode* retTrib);
    void LerTransp(const TFiscXmlNode* transp);
    void LerVol(const TFiscXmlNode* transp);
    void LerCobr(const TFiscXmlNode* infNFe);
    void LerPag(const TFiscXmlNode* infNFe);
    void LerDetPag(const TFiscXmlNode* detPag);
    void LerInfIntermed(const TFiscXmlNode* infIntermed);
    void LerInfAdic(const TFiscXmlNode* infAdic);
    template <class TLista>
    void LerObservacoes(const TFiscXmlNode* infAdic, const char* nome, TLista& lista);
    void LerExporta(const TFiscXmlNode* exporta);
    void LerCompra(const TFiscXmlNode* compra);
    void LerCana(const TFiscXmlNode* cana);
    void LerInfRespTec(const TFiscXmlNode* infRespTec);

    // ---- IBS, CBS and the selective tax
    void LerIS(const TFiscXmlNode* IS, TgIS& is);
    void LerIBSCBS(const TFiscXmlNode* IBSCBS, TIBSCBS& ibscbs);
    void LerGIBSCBS(const TFiscXmlNode* gIBSCBS, TgIBSCBS& grupo);
    template <class TGrupo>
    void LerAliquotaIBSCBS(const TFiscXmlNode* grupo, const char* aliquota, const char* valor, double TGrupo::*pAliq,
                           double TGrupo::*vTrib, TGrupo& destino);
    void LerGTribRegular(const TFiscXmlNode* gTribRegular, TgTribRegular& grupo);
    void LerGTribCompraGov(const TFiscXmlNode* gTribCompraGov, TgTribCompraGov& grupo);
    void LerGIBSCBSMono(const TFiscXmlNode* gIBSCBSMono, TgIBSCBSMono& grupo);
    void LerGCredPresOper(const TFiscXmlNode* gCredPresOper, TgCredPresOper& grupo);
    void LerGCredPres(const TFiscXmlNode* gCredPres, TgIBSCBSCredPres& grupo);
    void LerGCredPresIBSZFM(const TFiscXmlNode* gCredPresIBSZFM, TCredPresIBSZFM& grupo);
    void LerISTot(const TFiscXmlNode* ISTot);
    void LerIBSCBSTot(const TFiscXmlNode* IBSCBSTot);

    // ---- typed fields: the child `nome` of `pai` (either may be absent)
    static const TFiscXmlNode* Filho(const TFiscXmlNode* pai, const std::string& nome);
    std::string Texto(const TFiscXmlNode* pai, const std::string& nome) const;
    int Inteiro(const TFiscXmlNode* pai, const std::string& nome) const;
    double Decimal(const TFiscXmlNode* pai, const std::string& nome) const;
    Currency Valor(const TFiscXmlNode* pai, const std::string& nome) const;
    // Amounts beyond the money type, and dates and times that do not parse,
    // raise EConvertError naming the field.
    TDateTime Data(const TFiscXmlNode* pai, const std::string& nome) const;
    TDateTime DataHora(const TFiscXmlNode* pai, const std::string& nome) const;
    TDateTime Hora(const TFiscXmlNode* pai, const std::string& nome) const;
    // A year and month (2026-03) as the first day of that month.
    TDateTime Competencia(const TFiscXmlNode* pai, const std::string& nome) const;
    TDateTime Temporal(const TFiscXmlNode* pai, const std::string& nome, TFiscTipoCampo tipo) const;
    // The conversion error of a field, naming it and its text.
    static EConvertError ErroConversao(const std::string& nome, const std::string& texto);

    // Lenient code: the converter's value for the text, whether listed or not.
    template <class E>
    E Codigo(const TFiscXmlNode* pai, const std::string& nome, E (*conversor)(bool&, std::string_view)) const {
        bool ok = false;
        return conversor(ok, Texto(pai, nome));
    }
    // Strict code: an unknown text raises the converter's EFiscException.
    template <class E>
    E Codigo(const TFiscXmlNode* pai, const std::string& nome, E (*conversor)(std::string_view)) const {
        return conversor(Texto(pai, nome));
    }
};
