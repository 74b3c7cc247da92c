// The ide group and the referenced documents.
#include "NFeXmlWriterTeste.h"

#include "tests/support/fiscal/NFeFixtures.h"

namespace {

using Nomes = std::vector<std::string>;
const std::string kChaveReferida = "35260511222333000181650010000001011482139574";
const std::string kChaveCTeReferida = "35260511222333000181570010000000011482139573";

class NFeXmlWriterIde : public NFeXmlWriterTeste {
protected:
    void SetUp() override { nfefixtures::NFCeDinheiro(nfe); }
};

// Under the 4.00 layout, setting contingency, one reference and the government-purchase group
// shows the full order of ide: dhCont comes before xJust, and NFref and gCompraGov close the group
// after verProc.
TEST_F(NFeXmlWriterIde, Versao400) {
    nfe.Ide.xJust = "Falha de comunicacao com a SEFAZ";
    nfe.Ide.dhCont = EncodeDateTime(2026, 5, 10, 12, 0, 0);
    nfe.Ide.NFref.New().refNFe = kChaveReferida;
    nfe.Ide.gCompraGov.tpEnteGov = tcgUniao;
    nfe.Ide.gCompraGov.pRedutor = 10;
    nfe.Ide.gCompraGov.tpOperGov = togFornecimento;
    Gerar();
    EXPECT_EQ(Filhos("infNFe/ide"),
              (Nomes{"cUF", "cNF", "natOp", "mod", "serie", "nNF", "dhEmi", "tpNF", "idDest", "cMunFG", "tpImp",
                     "tpEmis", "cDV", "tpAmb", "finNFe", "indFinal", "indPres", "indIntermed", "procEmi", "verProc",
                     "dhCont", "xJust", "NFref", "gCompraGov"}));
    // The -03:00 offset comes from the America/Sao_Paulo guard in the base fixture. The 12:30
    // emission time comes from the fixture model, not from this test.
    EXPECT_EQ(Texto("infNFe/ide/dhEmi"), "2026-05-10T12:30:00-03:00");
    EXPECT_EQ(Texto("infNFe/ide/dhCont"), "2026-05-10T12:00:00-03:00");
    // cDV must equal the generated infNFe.ID from index 46 onward, so the digit written in ide
    // agrees with the Id attribute.
    EXPECT_EQ(Texto("infNFe/ide/cDV"), nfe.infNFe.ID.substr(46));
}

TEST_F(NFeXmlWriterIde, Versao200) {
    // Version 2.00 changes the layout. indPag and the date-only dEmi appear, and idDest, indFinal,
    // indPres and indIntermed disappear. NFref moves between cMunFGIBS and tpImp.
    nfe.infNFe.Versao = 2.00;
    nfe.Ide.NFref.New().refNFe = kChaveReferida;
    nfe.Ide.cMunFGIBS = 3550308;
    Gerar();
    EXPECT_EQ(Filhos("infNFe/ide"),
              (Nomes{"cUF", "cNF", "natOp", "indPag", "mod", "serie", "nNF", "dEmi", "tpNF", "cMunFG", "cMunFGIBS",
                     "NFref", "tpImp", "tpEmis", "cDV", "tpAmb", "finNFe", "procEmi", "verProc"}));
    EXPECT_EQ(Texto("infNFe/ide/dEmi"), "2026-05-10");
    // The same writer runs again with a separate exit date and time. Under 2.00 they are written
    // as dSaiEnt and hSaiEnt rather than as one date-time.
    nfe.Ide.dSaiEnt = EncodeDate(2026, 5, 11);
    nfe.Ide.hSaiEnt = EncodeTime(8, 15, 0);
    Gerar();
    EXPECT_EQ(Texto("infNFe/ide/dSaiEnt"), "2026-05-11");
    EXPECT_EQ(Texto("infNFe/ide/hSaiEnt"), "08:15:00");
}

TEST_F(NFeXmlWriterIde, SaidaSoNaNFe) {
    // With the fixture's NFC-e model the exit date-time is dropped. Switching the same model to 55
    // makes the writer emit it.
    nfe.Ide.dSaiEnt = EncodeDateTime(2026, 5, 11, 8, 0, 0);
    Gerar();
    EXPECT_FALSE(Existe("infNFe/ide/dhSaiEnt"));
    nfe.Ide.modelo = 55;
    Gerar();
    EXPECT_EQ(Texto("infNFe/ide/dhSaiEnt"), "2026-05-11T08:00:00-03:00");
}

TEST_F(NFeXmlWriterIde, ContingenciaSoComDataOuJustificativa) {
    // Neither contingency element appears while both are empty. A justification alone is enough
    // for the writer to emit dhCont as well.
    Gerar();
    EXPECT_FALSE(Existe("infNFe/ide/dhCont"));
    EXPECT_FALSE(Existe("infNFe/ide/xJust"));
    nfe.Ide.xJust = "Sem internet no estabelecimento";
    Gerar();
    EXPECT_TRUE(Existe("infNFe/ide/dhCont"));
    EXPECT_EQ(Texto("infNFe/ide/xJust"), "Sem internet no estabelecimento");
}

TEST_F(NFeXmlWriterIde, NotaDeCreditoEDebito) {
    // tpNFCredito is written only for a credit finNFe and only when it isn't tcNenhum; tpNFDebito
    // is written only for a debit finNFe. Both fields are set, so each run shows the other type
    // being ignored.
    nfe.Ide.finNFe = fnCredito;
    nfe.Ide.tpNFCredito = tcMultaJuros;
    nfe.Ide.tpNFDebito = tdTransferenciaCreditoCooperativa;
    Gerar();
    EXPECT_EQ(Texto("infNFe/ide/tpNFCredito"), "01");
    EXPECT_FALSE(Existe("infNFe/ide/tpNFDebito"));
    nfe.Ide.tpNFCredito = tcNenhum;
    Gerar();
    EXPECT_FALSE(Existe("infNFe/ide/tpNFCredito"));
    nfe.Ide.finNFe = fnDebito;
    Gerar();
    EXPECT_TRUE(Existe("infNFe/ide/tpNFDebito"));
    EXPECT_FALSE(Existe("infNFe/ide/tpNFCredito"));
}

// Each case changes a fresh model's ide and counts the alert lines containing its text. The
// unchanged first case shows the fixture alone raises no "Conteúdo inválido" alert. The last case
// shows that a cMunFGIBS of 0 raises none either.
TEST_F(NFeXmlWriterIde, AlertasDeCodigos) {
    struct Caso {
        void (*mudar)(TIde&);
        const char* alerta;
        int quantos;
    };
    const Caso casos[] = {
        {[](TIde&) {}, "Conteúdo inválido", 0},
        {[](TIde& i) { i.cUF = 99; }, "B02/cUF(Código IBGE da UF) - Conteúdo inválido", 1},
        {[](TIde& i) { i.cMunFG = 1234567; }, "B12/cMunFG(Código do Município FG) - Conteúdo inválido", 1},
        {[](TIde& i) { i.cMunFGIBS = 1234567; }, "B12a/cMunFGIBS", 1},
        {[](TIde& i) { i.cMunFGIBS = 0; }, "cMunFGIBS", 0},
    };
    for (const Caso& c : casos) {
        // A new TNFe and writer for each case keep one case's alerts out of the next.
        TNFe n;
        nfefixtures::NFCeDinheiro(n);
        c.mudar(n.Ide);
        TNFeXmlWriter w(n);
        w.GerarXml();
        int achados = 0;
        // This counts matching lines, not occurrences.
        for (const std::string& a : w.ListaDeAlertas) achados += a.find(c.alerta) != std::string::npos;
        EXPECT_EQ(achados, c.quantos) << c.alerta;
    }
}

TEST_F(NFeXmlWriterIde, PartesDeUmaReferencia) {
    // refNFe with refNFeSig keeps only refNFe. refNFe with refCTe keeps both, in that order. A
    // dashed refNFeSig is written stripped back to kChaveReferida. An empty item still yields an
    // empty NFref.
    TNFrefCollectionItem& ambas = nfe.Ide.NFref.New();
    ambas.refNFe = kChaveReferida;
    ambas.refNFeSig = kChaveReferida;
    TNFrefCollectionItem& comCTe = nfe.Ide.NFref.New();
    comCTe.refNFe = kChaveReferida;
    comCTe.refCTe = kChaveCTeReferida;
    nfe.Ide.NFref.New().refNFeSig = "3526-0511-2223-3300-0181-6500-1000-0001-0114-8213-9574";
    nfe.Ide.NFref.New();
    Gerar();
    EXPECT_EQ(Filhos("infNFe/ide/NFref[0]"), Nomes{"refNFe"});
    EXPECT_EQ(Filhos("infNFe/ide/NFref[1]"), (Nomes{"refNFe", "refCTe"}));
    EXPECT_EQ(Texto("infNFe/ide/NFref[2]/refNFeSig"), kChaveReferida);
    EXPECT_EQ(Filhos("infNFe/ide/NFref[3]"), Nomes{});
    EXPECT_EQ(Alertas("refCTe"), 0);
    EXPECT_EQ(Alertas("refNFe"), 0);
}

TEST_F(NFeXmlWriterIde, ReferenciasNFProdutorEECF) {
    TNFrefCollectionItem& r = nfe.Ide.NFref.New();
    // Resets RefNF so that it holds only the fields set below.
    r.RefNF = {};
    r.RefNF.cUF = 35;
    r.RefNF.AAMM = "2605";
    r.RefNF.CNPJ = "11.222.333/0001-81";
    r.RefNF.modelo = 1;
    r.RefNF.serie = 2;
    r.RefNF.nNF = 77;
    r.RefNFP.cUF = 35;
    r.RefNFP.AAMM = "2605";
    r.RefNFP.CNPJCPF = "5299822472";  // ten digits: a CPF padded to eleven
    r.RefNFP.IE = "ISENTO";
    r.RefNFP.modelo = "4";
    r.RefNFP.nNF = 8;
    r.RefECF.modelo = ECFModRef2D;
    r.RefECF.nECF = "7";
    r.RefECF.nCOO = "1234";
    Gerar();
    // One item holding all three kinds writes them inside a single NFref, in the order refNF,
    // refNFP, refECF.
    EXPECT_EQ(Filhos("infNFe/ide/NFref"), (Nomes{"refNF", "refNFP", "refECF"}));
    EXPECT_EQ(Filhos("infNFe/ide/NFref/refNF"), (Nomes{"cUF", "AAMM", "CNPJ", "mod", "serie", "nNF"}));
    // The CNPJ loses its punctuation, and the models are zero-padded to two digits. Below, nECF is
    // padded to three digits and nCOO to six.
    EXPECT_EQ(Texto("infNFe/ide/NFref/refNF/CNPJ"), "11222333000181");
    EXPECT_EQ(Texto("infNFe/ide/NFref/refNF/mod"), "01");
    EXPECT_EQ(Texto("infNFe/ide/NFref/refNFP/CPF"), "05299822472");
    EXPECT_EQ(Texto("infNFe/ide/NFref/refNFP/mod"), "04");
    EXPECT_EQ(Texto("infNFe/ide/NFref/refECF/mod"), "2D");
    EXPECT_EQ(Texto("infNFe/ide/NFref/refECF/nECF"), "007");
    EXPECT_EQ(Texto("infNFe/ide/NFref/refECF/nCOO"), "001234");

    // Month 13, model 55 in a refNF, a two-character AAMM and a refNFe the writer rejects each
    // raise exactly one alert, matched by its full text.
    r.RefNF.AAMM = "2613";
    r.RefNF.modelo = 55;
    r.RefNFP.AAMM = "26";
    r.refNFe = std::string(43, '1') + "9";
    Gerar();
    EXPECT_EQ(Alertas("B16/AAMM(Ano e Mês) - Periodo inválido"), 1);
    EXPECT_EQ(Alertas("B18/mod(Modelo do Documento Fiscal) - Modelo de documento inválido"), 1);
    EXPECT_EQ(Alertas("B20c/AAMM(Ano e Mês) - Periodo inválido"), 1);
    EXPECT_EQ(Alertas("B13/refNFe(Chave de acesso das NF-e referenciadas) - Conteúdo inválido"), 1);
}

TEST_F(NFeXmlWriterIde, MaisDe999ReferenciasTodasEscritasComAlerta) {
    // The limit is only an alert. All 1000 NFref elements are still written, and a single alert
    // names the maximum of 999.
    for (int i = 0; i < 1000; ++i) nfe.Ide.NFref.New().refNFe = kChaveReferida;
    Gerar();
    EXPECT_EQ(No("infNFe/ide")->Childrens().FindAll("NFref").size(), 1000u);
    EXPECT_EQ(Alertas("B12a/NFref(Quantidade de Documento Fiscal) - Número de ocorrências maior que o máximo "
                      "permitido - Máximo 999"),
              1);
}

} // namespace
