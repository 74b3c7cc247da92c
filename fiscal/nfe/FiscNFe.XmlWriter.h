#pragma once
// The NF-e/NFC-e writer: turns one document model into the XML tree of the
// tax authority's layout (access key, infNFe with every group in layout
// order, the QR-code block, the signature and, for an authorised document,
// the nfeProc wrapper with protNFe).
//
// Fields never raise: each problem becomes a line of ListaDeAlertas and the
// element is written as its occurrence rule says. Each group writer builds
// its element in the writer's document and hands it back unattached (nullptr
// when the group is not written); the caller appends it.
//
// The class is split over several files by group family:
//   FiscNFe.XmlWriter.cpp            frame, options, key, root, file name
//   FiscNFe.XmlWriter.Ide.cpp        ide and the referenced documents
//   FiscNFe.XmlWriter.Partes.cpp     emitter, recipient, places, autXML, agropecuario
//   FiscNFe.XmlWriter.Det.cpp        det, prod and its sub-groups, the tax dispatcher
//   FiscNFe.XmlWriter.Produtos.cpp   vehicle, medicine, weapon and fuel
//   FiscNFe.XmlWriter.ICMS.cpp       the item's ICMS group
//   FiscNFe.XmlWriter.Tributos.cpp   IPI, II, PIS, COFINS (and ST), ISSQN, ICMSUFDest, devolution, obsItem, gCred
//   FiscNFe.XmlWriter.Total.cpp      total
//   FiscNFe.XmlWriter.Transp.cpp     transp, cobr, pag, infIntermed
//   FiscNFe.XmlWriter.Adicionais.cpp infAdic, exporta, compra, cana, infRespTec, protNFe
//   FiscNFe.XmlWriter.Reforma.cpp    IBSCBS, DFeReferenciado, gCompraGov, gPagAntecipado
#include <memory>
#include <string>
#include <vector>

#include "fiscal/model/FiscNFe.Classes.h"
#include "fiscal/nfe/FiscNFe.XmlWriterOptions.h"
#include "fiscal/xml/FiscXmlWriter.h"

using TFiscXmlNodePtr = std::unique_ptr<TFiscXmlNode>;
using TFiscXmlNodes = std::vector<TFiscXmlNodePtr>;

class TNFeXmlWriter : public TFiscXmlWriter {
public:
    // The model is not owned and must outlive the writer.
    explicit TNFeXmlWriter(TNFe& ANFe);
    ~TNFeXmlWriter() override;

    TNFeXmlWriterOptions& Opcoes() { return static_cast<TNFeXmlWriterOptions&>(TFiscXmlWriter::Opcoes()); }

    // Builds the whole document from NFe; the run is judged by the
    // document and by ListaDeAlertas (the answer is always false).
    bool GerarXml() override;
    // The digits of infNFe.ID followed by "-nfe.xml".
    std::string ObterNomeArquivo() const;
    // The access key from the identification: infNFe.ID, cDV and cNF set
    // (what GerarXml does first).
    void GerarChave();
    // The QR-code group alone, as GerarXml writes it right after infNFe
    // ("" without a QR code); its alerts are added to ListaDeAlertas. The
    // document is left as it was.
    std::string GerarXmlInfNFeSupl();
    // The same group as an element of the writer's document, unattached
    // (nullptr without a QR code).
    TFiscXmlNodePtr GerarInfNFeSupl();

    TNFe& NFe;
    bool FpUsar_tcDe4 = false;
    TFiscTipoCampo FormatoValor4ou2 = tcDe2;
    TFiscTipoCampo FormatoValor10ou4 = tcDe10;
    TFiscTipoCampo FormatoAliq4ou2 = tcDe2;
    std::string FpChaveNFe;
    int IdCSRT = 0;
    std::string CSRT;
    bool FpGerarGrupoIBSCBSTot = false;

protected:
    std::unique_ptr<TFiscXmlWriterOptions> CriarOpcoes() override;

private:
    // ---- frame
    void GerarRaiz();
    TFiscXmlNodePtr GerarInfNFe();
    bool GerarAssinatura();
    // Shared by every group: appends each element in order; the limit
    // alert "Número de ocorrências maior que o máximo permitido - Máximo N"
    // when quantidade is above maximo.
    static void AnexarTodos(TFiscXmlNode& pai, TFiscXmlNodes nos);
    void AlertaLimite(int quantidade, int maximo, const std::string& ID, const std::string& TAG,
                      const std::string& Descricao);
    // The description of the limit alerts of an item's lists.
    static constexpr const char* kDescNumeroItem = "Numero do item";

    // ---- identification
    TFiscXmlNodePtr GerarIde();
    TFiscXmlNodes GerarIdeNFref();
    TFiscXmlNodePtr GerarRefNFe(int i);
    TFiscXmlNodePtr GerarRefNF(int i);
    TFiscXmlNodePtr GerarRefNFP(int i);
    TFiscXmlNodePtr GerarRefCTe(int i);
    TFiscXmlNodePtr GerarRefECF(int i);

    // ---- parties and places
    TFiscXmlNodePtr GerarEmit();
    TFiscXmlNodePtr GerarEnderEmit();
    TFiscXmlNodePtr GerarAvulsa();
    TFiscXmlNodePtr GerarDest();
    TFiscXmlNodePtr GerarEnderDest(std::string& UF);
    TFiscXmlNodePtr GerarRetirada();
    TFiscXmlNodePtr GerarEntrega();
    TFiscXmlNodes GerarAutXML();
    TFiscXmlNodePtr GerarAgropecuario();

    // ---- items
    TFiscXmlNodes GerarDet();
    TFiscXmlNodePtr GerarDetItem(int i);
    TFiscXmlNodePtr GerarProd(int i);
    TFiscXmlNodes GerarProdNVE(int i);
    TFiscXmlNodes GerarProdDI(int i);
    TFiscXmlNodes GerarProdDIadi(int i, int j);
    TFiscXmlNodes GerarProddetExport(int i);
    TFiscXmlNodes GerarProdRastro(int i);
    TFiscXmlNodePtr GerarImposto(int i);

    // ---- vehicle, medicine, weapon, fuel
    TFiscXmlNodePtr GerarProdVeicProd(int i);
    TFiscXmlNodes GerarProdMed(int i);
    TFiscXmlNodes GerarProdArma(int i);
    TFiscXmlNodePtr GerarProdComb(int i);
    TFiscXmlNodePtr GerarProdCombCIDE(int i);
    TFiscXmlNodePtr GerarProdCombEncerrante(int i);
    TFiscXmlNodePtr GerarProdCombICMS(int i);
    TFiscXmlNodePtr GerarProdCombICMSInter(int i);
    TFiscXmlNodePtr GerarProdCombICMSCons(int i);
    TFiscXmlNodes GerarProdCombOrigComb(int i);

    // ======== item taxes, totals and closing groups (writer-B) ========
    // Each is given the index of the item in NFe.Det where it takes one.
    // ---- item ICMS (FiscNFe.XmlWriter.ICMS.cpp)
    TFiscXmlNodePtr GerarGrupoICMS(int i);  // never nullptr
    std::string SufixoGrupoICMS(TCSTIcms CST) const;
    bool ForcarTag938();
    bool ForcarTag906();

    // ---- other item taxes and item groups (FiscNFe.XmlWriter.Tributos.cpp)
    TFiscXmlNodePtr GerarGrupoIPI(int i);
    TFiscXmlNodePtr GerarGrupoII(int i);
    TFiscXmlNodePtr GerarGrupoPIS(int i);
    TFiscXmlNodePtr GerarGrupoPISST(int i);
    TFiscXmlNodePtr GerarGrupoCOFINS(int i);
    TFiscXmlNodePtr GerarGrupoCOFINSST(int i);
    TFiscXmlNodePtr GerarGrupoISSQN(int i);
    TFiscXmlNodePtr GerarGrupoICMSUFDest(int i);  // call only when pICMSInterPart > 0
    TFiscXmlNodePtr GerarImpostoDevol(int i);     // call only when pDevol > 0
    TFiscXmlNodePtr GerarObsItem(int i);
    TFiscXmlNodes GerarGruposCredPresumido(int i);

    // ---- totals (FiscNFe.XmlWriter.Total.cpp)
    TFiscXmlNodePtr GerarTotal();  // never nullptr
    TFiscXmlNodePtr GerarICMSTot();
    TFiscXmlNodePtr GerarISSQNtot();
    TFiscXmlNodePtr GerarRetTrib();

    // ---- transport, billing, payment, intermediary (FiscNFe.XmlWriter.Transp.cpp)
    TFiscXmlNodePtr GerarTransp();  // never nullptr
    TFiscXmlNodePtr GerarTransporta();
    TFiscXmlNodePtr GerarRetTransp();
    TFiscXmlNodePtr GerarVeicTransp();
    TFiscXmlNodes GerarReboques();
    TFiscXmlNodes GerarVolumes();
    TFiscXmlNodes GerarLacres(int i);
    TFiscXmlNodePtr GerarCobr();
    TFiscXmlNodePtr GerarFat();
    TFiscXmlNodes GerarDuplicatas();
    // Before 4.00 one pag per payment; from 4.00 exactly one pag.
    TFiscXmlNodes GerarPag();
    TFiscXmlNodePtr GerarInfIntermed();

    // ---- closing groups (FiscNFe.XmlWriter.Adicionais.cpp)
    TFiscXmlNodePtr GerarInfAdic();
    TFiscXmlNodes GerarObsCont();
    TFiscXmlNodes GerarObsFisco();
    TFiscXmlNodes GerarProcRef();
    TFiscXmlNodePtr GerarExporta();
    TFiscXmlNodePtr GerarCompra();
    TFiscXmlNodePtr GerarCana();
    TFiscXmlNodes GerarForDia();
    TFiscXmlNodes GerarDeduc();
    TFiscXmlNodePtr GerarInfRespTec();  // call only from 4.00
    TFiscXmlNodePtr GerarProtNFe();     // never nullptr
    TFiscXmlNodePtr GerarGCompraGov();
    TFiscXmlNodePtr GerarGPagAntecipado();

    // ---- tax reform (FiscNFe.XmlWriter.Reforma.cpp)
    TFiscXmlNodePtr GerarIBSCBS(const TIBSCBS& IBSCBS);  // sets FpGerarGrupoIBSCBSTot
    TFiscXmlNodePtr GerarGIBSCBS(const TgIBSCBS& g);
    TFiscXmlNodePtr GerarGIBSUF(const TgIBSUF& g);
    TFiscXmlNodePtr GerarGIBSMun(const TgIBSMun& g);
    TFiscXmlNodePtr GerarGCBS(const TgCBS& g);
    TFiscXmlNodePtr GerarGDif(const TgDif& g);
    TFiscXmlNodePtr GerarGDevTrib(const TgDevTrib& g);
    TFiscXmlNodePtr GerarGRed(const TgRed& g);
    // gDif, gDevTrib and gRed of gIBSUF, gIBSMun and gCBS, those that apply.
    TFiscXmlNodes GerarDifDevRed(const TgDif& dif, const TgDevTrib& dev, const TgRed& red);
    TFiscXmlNodePtr GerarGTribRegular(const TgTribRegular& g);
    TFiscXmlNodePtr GerarGTribCompraGov(const TgTribCompraGov& g);
    TFiscXmlNodePtr GerarGIBSCBSMono(const TgIBSCBSMono& g);
    TFiscXmlNodePtr GerarGMonoPadrao(const TgMonoPadrao& g);
    TFiscXmlNodePtr GerarGMonoReten(const TgMonoReten& g);
    TFiscXmlNodePtr GerarGMonoRet(const TgMonoRet& g);
    TFiscXmlNodePtr GerarGMonoDif(const TgMonoDif& g);
    TFiscXmlNodePtr GerarGTransfCred(const TgTransfCred& g);
    TFiscXmlNodePtr GerarGAjusteCompet(const TgAjusteCompet& g);
    TFiscXmlNodePtr GerarGEstornoCred(const TgEstornoCred& g);
    TFiscXmlNodePtr GerarGCredPresOper(const TgCredPresOper& g);
    TFiscXmlNodePtr GerarGCredPres(const TgIBSCBSCredPres& g, const std::string& nome);
    TFiscXmlNodePtr GerarGCredPresIBSZFM(const TCredPresIBSZFM& g);
    TFiscXmlNodePtr GerarDFeReferenciado(const TDFeReferenciado& DFeReferenciado);
    TFiscXmlNodePtr GerarIBSCBSTot(const TIBSCBSTot& t);
    TFiscXmlNodePtr GerarGIBSTot(const TgIBSTot& g);
    TFiscXmlNodePtr GerarGIBSUFTot(const TgIBSUFTot& g);
    TFiscXmlNodePtr GerarGIBSMunTot(const TgIBSMunTot& g);
    TFiscXmlNodePtr GerarGCBSTot(const TgCBSTot& g);
    TFiscXmlNodePtr GerarGMonoTot(const TgMono& g);
    bool CompraGovernamental() const;
    // obsCont / obsFisco of an item or of infAdic: the attribute xCampo as
    // given (with its length alert), then xTexto.
    TFiscXmlNodePtr GerarObservacao(const std::string& nome, const std::string& xCampo, const std::string& xTexto,
                                    const std::string& idCampo, const std::string& idTexto);

public:
    // Field helpers shared by the group writers.
    // A rate field: FormatoValor4ou2, 1..7 from 3.10, 1..5 before.
    TFiscXmlNodePtr AddNodeTaxa(const std::string& ID, const std::string& TAG, int ocorrencias,
                                const TFiscValor& valor, const std::string& Descricao);
    // A code the layout does not list is written as unset, with the alert
    // "Conteúdo inválido"; any other code passes unchanged.
    std::string CodigoDoLeiaute(const std::string& codigo, bool noLeiaute, const std::string& ID,
                                const std::string& TAG, const std::string& Descricao);
    // ======== end of writer-B's block ========
};
