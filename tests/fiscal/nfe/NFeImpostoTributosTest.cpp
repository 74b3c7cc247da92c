// The item's other taxes and groups (IPI, II, PIS, COFINS and their ST
// forms, ISSQN, ICMSUFDest, impostoDevol, obsItem, gCred) in whole documents
// checked against the schema.
#include "NFeImpostoValidacao.h"

#include "tests/support/fiscal/NFeFixtures.h"

namespace {

// Gives each test a one-item document built by the shared fixtures. Both helpers return a
// reference into nfe.Det, so a test that clears Det takes a new reference rather than reusing the
// old one.
class NFeImpostoTributosTest : public NFeImpostoValidacao {
protected:
    // Deletes the item at index 1 so that Det[0] is the only det element, which single paths such
    // as infNFe/det/imposto/PIS need in order to address one item.
    TDetCollectionItem& NFCe() {
        nfefixtures::NFCeCST00e60(nfe);
        nfe.Det.Delete(1);
        return nfe.Det[0];
    }
    TDetCollectionItem& NFe55() {
        nfefixtures::NFeItens(nfe, 1);
        return nfe.Det[0];
    }
};

// For each model and CST, checks which PIS group is written and its children in order. It also
// checks that COFINS gets the matching group name, or is left out together with PIS.
TEST_F(NFeImpostoTributosTest, PISECOFINSPorModeloESituacao) {
    struct TCaso {
        int modelo;
        TCSTPis pis;
        TCSTCofins cofins;
        std::vector<std::string> grupoPIS;  // children of PIS; empty: no PIS
        // Children expected inside the PIS group, in document order; they are only read when
        // grupoPIS is not empty.
        std::vector<std::string> camposPIS;
    };
    // The NFC-e rows with CST 01 and 49 expect no PIS and no COFINS at all, while the model-55 row
    // with CST 01 expects PISAliq, so the same CST gives different output by model.
    const std::vector<TCaso> casos = {
        {65, pis01, cof01, {}, {}},
        {65, pis07, cof07, {"PISNT"}, {"CST"}},
        {65, pis99, cof99, {"PISOutr"}, {"CST", "vBC", "pPIS", "vPIS"}},
        {65, pis49, cof49, {}, {}},
        {55, pis01, cof01, {"PISAliq"}, {"CST", "vBC", "pPIS", "vPIS"}},
        {55, pis03, cof03, {"PISQtde"}, {"CST", "qBCProd", "vAliqProd", "vPIS"}},
    };
    for (const TCaso& c : casos) {
        // All cases share one test, so each failure inside the loop is labelled with its model and
        // CST text.
        SCOPED_TRACE(std::to_string(c.modelo) + " CST " + CSTPisToStr(c.pis));
        // Det, pag and the duplicates are emptied before the helper reloads a fixture into the
        // same nfe, so each case starts from one item with nothing left by the previous case.
        nfe.Det.Clear();
        nfe.pag.Clear();
        nfe.Cobr.Dup.Clear();
        TDetCollectionItem& det = c.modelo == 55 ? NFe55() : NFCe();
        // A default-constructed group carries only the CST set next, so every value is zero; that
        // is why vBC is expected as "0.00" below.
        det.Imposto.PIS = TPIS();
        det.Imposto.PIS.CST = c.pis;
        det.Imposto.COFINS = TCOFINS();
        det.Imposto.COFINS.CST = c.cofins;
        // An empty error list means the written document passed the schema check; Juntar joins the
        // messages for the failure output.
        auto erros = GerarEValidar();
        EXPECT_TRUE(erros.empty()) << Juntar(erros);
        EXPECT_EQ(Filhos("infNFe/det/imposto/PIS"), c.grupoPIS);
        // Without a PIS group the case also expects no COFINS group, and the child checks are
        // skipped.
        if (c.grupoPIS.empty()) {
            EXPECT_FALSE(Existe("infNFe/det/imposto/COFINS"));
            continue;
        }
        const std::string pis = "infNFe/det/imposto/PIS/" + c.grupoPIS[0];
        EXPECT_EQ(Filhos(pis), c.camposPIS);
        EXPECT_EQ(Texto(pis + "/CST"), CSTPisToStr(c.pis));
        // Of these cases, only the rate-based groups (PISAliq, PISOutr) carry vBC.
        if (Existe(pis + "/vBC")) {
            EXPECT_EQ(Texto(pis + "/vBC"), "0.00");
        }
        // Builds the COFINS group name from the PIS one by replacing its first three characters:
        // "PISOutr" becomes "COFINSOutr" and "PISNT" becomes "COFINSNT".
        std::string cofins = c.grupoPIS[0];
        cofins.replace(0, 3, "COFINS");
        EXPECT_EQ(Filhos("infNFe/det/imposto/COFINS"), std::vector<std::string>{cofins});
    }
}

// With both the rate fields and the quantity fields filled, the writer keeps only the quantity
// form in PISOutr and PISST and adds one alert per group. COFINSST, given only the rate form,
// keeps it with no alert.
TEST_F(NFeImpostoTributosTest, OutrasOperacoesComAliquotaEQuantidadeFicamComAQuantidade) {
    TDetCollectionItem& det = NFe55();
    TPIS& pis = det.Imposto.PIS;
    // CST 99 selects the PISOutr group, as in the table of the previous test.
    pis.CST = pis99;
    pis.vBC = V("10");
    pis.pPIS = V("1.65");
    pis.qBCProd = V("2");
    pis.vAliqProd = V("0.5");
    pis.vPIS = V("1");
    TPISST& st = det.Imposto.PISST;
    st.vBc = V("10");
    st.pPis = V("1.65");
    st.qBCProd = V("2");
    st.vAliqProd = V("0.5");
    st.vPIS = V("1");
    st.indSomaPISST = ispPISSTCompoe;
    TCOFINSST& cst = det.Imposto.COFINSST;
    cst.vBC = V("10");
    cst.pCOFINS = V("7.6");
    cst.vCOFINS = V("0.76");
    auto erros = GerarEValidar();
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
    EXPECT_EQ(Filhos("infNFe/det/imposto/PIS/PISOutr"),
              (std::vector<std::string>{"CST", "qBCProd", "vAliqProd", "vPIS"}));
    EXPECT_EQ(Filhos("infNFe/det/imposto/PISST"),
              (std::vector<std::string>{"qBCProd", "vAliqProd", "vPIS", "indSomaPISST"}));
    EXPECT_EQ(Filhos("infNFe/det/imposto/COFINSST"), (std::vector<std::string>{"vBC", "pCOFINS", "vCOFINS"}));
    // Alertas counts the writer alerts matching the text. One is expected per conflicting group,
    // and the schema check above still passes because the rate fields were dropped.
    EXPECT_EQ(Alertas("ID:Q05/PISOutr(Grupo PIS outras operações) - As TAG <vBC> e <pPIS> não podem ser informadas "
                      "em conjunto com as TAG <qBCProd> e <vAliqProd>."),
              1);
    EXPECT_EQ(Alertas("ID:R01/PISST(Grupo PIS outras operações) - As TAG <vBC> e <pPIS> não podem ser informadas "
                      "em conjunto com as TAG <qBCProd> e <vAliqProd>."),
              1);
    // a value alone makes no substitution group
    det.Imposto.PISST = TPISST();
    // Resetting PISST first clears every field set above, leaving vPIS as its only value.
    det.Imposto.PISST.vPIS = V("1");
    Gerar();
    EXPECT_FALSE(Existe("infNFe/det/imposto/PISST"));
}

// IPI is never written for the NFC-e. For model 55, a non-taxed CST such as 53 is written as IPINT
// only while GerarTagIPIparaNaoTributado is on, and cEnq then defaults to "999".
TEST_F(NFeImpostoTributosTest, IPISoNaNFeEEnquadramentoPadrao) {
    TDetCollectionItem& det = NFCe();
    det.Imposto.IPI.CST = ipi53;
    det.Imposto.IPI.vIPI = V("1");
    GerarEValidar();
    EXPECT_FALSE(Existe("infNFe/det/imposto/IPI"));

    // The NFC-e item and payments are removed before the model-55 fixture is loaded, and the new
    // item is reached through a fresh reference.
    nfe.Det.Clear();
    nfe.pag.Clear();
    TDetCollectionItem& item = NFe55();
    item.Imposto.IPI.CST = ipi53;
    // The option is read at write time, so each Gerar after a change follows the new value.
    writer.Opcoes().GerarTagIPIparaNaoTributado = false;
    Gerar();
    EXPECT_FALSE(Existe("infNFe/det/imposto/IPI"));
    writer.Opcoes().GerarTagIPIparaNaoTributado = true;
    auto erros = GerarEValidar();
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
    EXPECT_EQ(Filhos("infNFe/det/imposto/IPI"), (std::vector<std::string>{"cEnq", "IPINT"}));
    EXPECT_EQ(Texto("infNFe/det/imposto/IPI/cEnq"), "999");
    // The default cEnq is also stored back into the model, not only written to the document.
    EXPECT_EQ(item.Imposto.IPI.cEnq, "999");
    EXPECT_EQ(Texto("infNFe/det/imposto/IPI/IPINT/CST"), "53");
}

// With CST 50 and both forms filled, the per-unit form wins. qUnid 3 times vUnid 0.25 matches the
// vIPI of 0.75, and vBC and pIPI are dropped with one alert.
TEST_F(NFeImpostoTributosTest, IPITributadoPorUnidadeVenceAAliquota) {
    TIPI& ipi = NFe55().Imposto.IPI;
    ipi.CST = ipi50;
    ipi.vBC = V("10");
    ipi.pIPI = V("5");
    ipi.qUnid = V("3");
    ipi.vUnid = V("0.25");
    ipi.vIPI = V("0.75");
    auto erros = GerarEValidar();
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
    EXPECT_EQ(Filhos("infNFe/det/imposto/IPI/IPITrib"), (std::vector<std::string>{"CST", "qUnid", "vUnid", "vIPI"}));
    EXPECT_EQ(Alertas("ID:O07/IPITrib(IPI Tributável) - As TAG <vBC> e <pIPI> não podem ser informadas em conjunto "
                      "com as TAG <qUnid> e <vUnid>."),
              1);
}

// The II group is written for the CFOP 3102, with zero values shown as "0.00". With idDest still
// exterior, switching to CFOP 5102 alone removes it.
TEST_F(NFeImpostoTributosTest, ImportacaoSempreLevaII) {
    TDetCollectionItem& det = NFe55();
    det.Prod.CFOP = "3102";
    nfe.Ide.idDest = doExterior;
    Gerar();
    EXPECT_EQ(Filhos("infNFe/det/imposto/II"), (std::vector<std::string>{"vBC", "vDespAdu", "vII", "vIOF"}));
    EXPECT_EQ(Texto("infNFe/det/imposto/II/vIOF"), "0.00");
    det.Prod.CFOP = "5102";
    Gerar();
    EXPECT_FALSE(Existe("infNFe/det/imposto/II"));
}

// A service item with ISSQN filled, ICMS reset and the service-list check on. A listed code gives
// no alert, while an unlisted code and a bad municipality each give one.
TEST_F(NFeImpostoTributosTest, ItemDeServicoComISSQN) {
    TDetCollectionItem& det = NFe55();
    // A default TICMS carries no tax situation, and the writer then writes no ICMS group for the
    // item.
    det.Imposto.ICMS = TICMS();
    TISSQN& s = det.Imposto.ISSQN;
    s.vBC = V("10");
    s.vAliq = V("5");
    s.vISSQN = V("0.5");
    s.cMunFG = 3550308;
    s.cListServ = "14.01";
    s.indISS = iiExigivel;
    s.indIncentivo = iiNao;
    writer.Opcoes().ValidarListaServicos = true;
    auto erros = GerarEValidar();
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
    EXPECT_FALSE(Existe("infNFe/det/imposto/ICMS"));
    EXPECT_EQ(Texto("infNFe/det/imposto/ISSQN/cListServ"), "14.01");
    // On failure, every alert of the write is printed.
    EXPECT_EQ(Alertas("cListServ"), 0) << Juntar(writer.ListaDeAlertas);
    // Both bad values go into one write, so each alert is counted once; this write is not checked
    // against the schema.
    s.cListServ = "99.99";
    s.cMunFG = 1234567;
    Gerar();
    EXPECT_EQ(Alertas("ID:U06/cListServ(Lista Prestação de Serviços) - Conteúdo inválido."), 1);
    EXPECT_EQ(Alertas("ID:U05/cMunFG(Código do Município FG) - Conteúdo inválido."), 1);
}

// Checks the interstate ICMSUFDest group, the returned IPI under impostoDevol and the item
// observations. It also checks what the writer does with a field name that is too long or missing.
TEST_F(NFeImpostoTributosTest, PartilhaDevolucaoEObservacoesDoItem) {
    TDetCollectionItem& det = NFe55();
    nfe.Ide.idDest = doInterestadual;
    TICMSUFDest& d = det.Imposto.ICMSUFDest;
    d.vBCUFDest = V("10");
    d.pICMSUFDest = V("18");
    d.pICMSInter = V("12");
    d.pICMSInterPart = V("100");
    d.vICMSUFDest = V("0.6");
    det.pDevol = V("100");
    det.vIPIDevol = V("1.5");
    det.obsCont.xCampo = "Lote";
    det.obsCont.xTexto = "L-2026-05";
    auto erros = GerarEValidar();
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
    // pICMSInterPart is written with four decimals: 100 becomes "100.0000".
    EXPECT_EQ(Texto("infNFe/det/imposto/ICMSUFDest/pICMSInterPart"), "100.0000");
    EXPECT_EQ(Texto("infNFe/det/impostoDevol/IPI/vIPIDevol"), "1.50");
    // obsFisco is still empty here, so obsItem holds only obsCont.
    EXPECT_EQ(Filhos("infNFe/det/obsItem"), std::vector<std::string>{"obsCont"});

    // 25 characters exceed the maximum, and obsFisco now has text but no field name. The writer
    // still writes the long name in full and raises one alert for each problem.
    det.obsCont.xCampo = std::string(25, 'C');
    det.obsFisco.xTexto = "sem campo";
    Gerar();
    // xCampo is written as an attribute of obsCont, not as a child element.
    EXPECT_EQ(No("infNFe/det/obsItem/obsCont")->Attributes().Items("xCampo")->Content(), std::string(25, 'C'));
    EXPECT_EQ(Alertas("ID:VA03/xCampo(Identificação do Campo) - Tamanho maior que o máximo permitido."), 1);
    EXPECT_EQ(Alertas("ID:VA06/xCampo(Identificação do Campo) - Nenhum valor informado."), 1);
}

// Six presumed-credit entries, two over the maximum of 4, are all written, and one alert is
// raised.
TEST_F(NFeImpostoTributosTest, CreditoPresumidoAlemDoMaximoEscritoComAlerta) {
    TDetCollectionItem& det = NFe55();
    for (int i = 0; i < 6; ++i) {
        TCredPresumidoCollectionItem& c = det.Prod.CredPresumido.New();
        c.cCredPresumido = "SP123456";
        c.pCredPresumido = 1.5;
        c.vCredPresumido = 0.15;
    }
    Gerar();
    EXPECT_EQ(No("infNFe/det/prod")->Childrens().FindAll("gCred").size(), 6u);
    // Indexes are zero-based, so gCred[5] is the sixth entry; 1.5 is written with four decimals.
    EXPECT_EQ(Texto("infNFe/det/prod/gCred[5]/pCredPresumido"), "1.5000");
    EXPECT_EQ(Alertas("ID:I05g/gCred(Quantidade de Documento Fiscal) - Número de ocorrências maior que o máximo "
                      "permitido - Máximo 4."),
              1);
}

} // namespace
