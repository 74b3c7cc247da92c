// Additional information and the closing groups, the protocol of an
// authorised document, and the IBS/CBS groups of the tax reform, in whole
// documents checked against the schema.
#include "NFeImpostoValidacao.h"

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscDataHora.h"
#include "tests/support/fiscal/NFeFixtures.h"

namespace {

using Nomes = std::vector<std::string>;

// Adds nothing to the validating fixture; it exists to group the tests under their own name.
class NFeAdicionaisTest : public NFeImpostoValidacao {};

TEST_F(NFeAdicionaisTest, InformacoesComplementaresEObservacoes) {
    nfefixtures::NFCeDinheiro(nfe);
    // The line break is written as ';', as the check on infCpl shows.
    nfe.InfAdic.infCpl = "Mesa 12\nVolte sempre";
    auto erros = GerarEValidar();
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
    EXPECT_EQ(Filhos("infNFe/infAdic"), Nomes{"infCpl"});
    EXPECT_EQ(Texto("infNFe/infAdic/infCpl"), "Mesa 12;Volte sempre");

    // 11 observations, the first with an empty xCampo: all 11 are written, the empty attribute is
    // kept, and two alerts come out (the empty field and more than 10 occurrences).
    for (int i = 0; i < 11; ++i) {
        TobsContCollectionItem& o = nfe.InfAdic.obsCont.New();
        o.xCampo = i == 0 ? "" : "Campo" + std::to_string(i);
        o.xTexto = "texto";
    }
    Gerar();
    EXPECT_EQ(No("infNFe/infAdic")->Childrens().FindAll("obsCont").size(), 11u);
    EXPECT_EQ(No("infNFe/infAdic/obsCont")->Attributes().Items("xCampo")->Content(), "");
    EXPECT_EQ(Alertas("ID:ZO5/xCampo(Identificação do Campo) - Nenhum valor informado."), 1);
    EXPECT_EQ(Alertas("ID:Z04/obsCont(Observações de interesse do Contribuite) - Número de ocorrências maior que o "
                      "máximo permitido - Máximo 10."),
              1);
}

TEST_F(NFeAdicionaisTest, ExportacaoCompraECana) {
    nfefixtures::NFeItens(nfe, 1);
    nfe.exporta.xLocExporta = "Porto de Santos";
    // Without UFSaidaPais the element is still written, empty and before xLocExporta, with both an
    // "empty" and an "invalid" alert.
    Gerar();
    EXPECT_EQ(Filhos("infNFe/exporta"), (Nomes{"UFSaidaPais", "xLocExporta"}));
    EXPECT_EQ(Alertas("ID:ZA02/UFSaidaPais(Sigla da UF onde ocorrerá o embarque dos produtos) - Nenhum valor "
                      "informado."),
              1);
    EXPECT_EQ(Alertas("ID:ZA02/UFSaidaPais(Sigla da UF onde ocorrerá o embarque dos produtos) - Conteúdo inválido."),
              1);

    nfe.exporta.UFSaidaPais = "SP";
    nfe.compra.xPed = "PED-77";
    Tcana& c = nfe.cana;
    c.safra = "2025/2026";
    c.ref = "05/2026";
    TForDiaCollectionItem& d = c.fordia.New();
    d.dia = 3;
    d.qtde = V("12.5");
    // The month and overall totals equal the single day's 12.5.
    c.qTotMes = 12.5;
    c.qTotGer = 12.5;
    TDeducCollectionItem& ded = c.deduc.New();
    ded.xDed = "Taxa";
    ded.vDed = V("1");
    c.vFor = V("100");
    // 100 supplied minus 1 deducted gives the 99 net value, so the totals agree.
    c.vTotDed = V("1");
    c.vLiqFor = V("99");
    auto erros = GerarEValidar();
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
    EXPECT_EQ(Filhos("infNFe/compra"), Nomes{"xPed"});
    EXPECT_EQ(No("infNFe/cana/forDia")->Attributes().Items("dia")->Content(), "3");
    // qtde is written with ten decimals.
    EXPECT_EQ(Texto("infNFe/cana/forDia/qtde"), "12.5000000000");
}

TEST_F(NFeAdicionaisTest, ResponsavelTecnicoComHashDoCSRT) {
    nfefixtures::NFeItens(nfe, 1);
    // IdCSRT 1 is written zero-padded as "01".
    writer.IdCSRT = 1;
    writer.CSRT = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
    auto erros = GerarEValidar();
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
    EXPECT_EQ(Filhos("infNFe/infRespTec"), (Nomes{"CNPJ", "xContato", "email", "fone", "idCSRT", "hashCSRT"}));
    EXPECT_EQ(Texto("infNFe/infRespTec/idCSRT"), "01");
    const std::string hash = Texto("infNFe/infRespTec/hashCSRT");
    EXPECT_EQ(hash.size(), 28u);
    EXPECT_EQ(hash.back(), '=');
    // The hash is derived from the CSRT and the generated key; the CSRT itself must never reach
    // the XML.
    EXPECT_EQ(hash, CalcularHashCSRT(writer.CSRT, writer.FpChaveNFe));
    EXPECT_EQ(writer.Document().Xml().find(writer.CSRT), std::string::npos);

    // Without a CSRT both idCSRT and hashCSRT are dropped.
    writer.CSRT.clear();
    Gerar();
    EXPECT_EQ(Filhos("infNFe/infRespTec"), (Nomes{"CNPJ", "xContato", "email", "fone"}));
}

TEST_F(NFeAdicionaisTest, ProtocoloComFusoDaUFDesde310) {
    nfefixtures::NFCeDinheiro(nfe);
    TProcNFe& p = nfe.procNFe;
    p.tpAmb = taHomologacao;
    p.verAplic = "SP_NFCE_PL_009_V400";
    p.chNFe = "35260511222333000181650010000001011482139570";
    p.dhRecbto = EncodeDateTime(2024, 3, 1, 14, 5, 9);
    p.nProt = "135240000000001";
    p.digVal = "AAAA";
    p.cStat = 100;
    p.xMotivo = "Autorizado o uso da NF-e";
    Gerar();
    EXPECT_EQ(Filhos(""), (Nomes{"NFe", "protNFe"}));
    EXPECT_EQ(No("protNFe")->Attributes().Items("versao")->Content(), "4.00");
    EXPECT_EQ(Filhos("protNFe/infProt"),
              (Nomes{"tpAmb", "verAplic", "chNFe", "dhRecbto", "nProt", "digVal", "cStat", "xMotivo"}));
    // From version 4.00 on, the receipt time carries the offset DataHoraComFusoUF gives for 35,
    // while keeping the local clock time.
    EXPECT_EQ(Texto("protNFe/infProt/dhRecbto"), DataHoraComFusoUF(35, p.dhRecbto));
    EXPECT_EQ(Texto("protNFe/infProt/dhRecbto").substr(0, 19), "2024-03-01T14:05:09");
    EXPECT_EQ(Texto("protNFe/infProt/cStat"), "100");

    // In version 3.00 the same time is written with no offset.
    nfe.infNFe.Versao = 3.00;
    Gerar();
    EXPECT_EQ(Texto("protNFe/infProt/dhRecbto"), "2024-03-01T14:05:09");
}

TEST_F(NFeAdicionaisTest, CompraGovernamentalEPagamentoAntecipado) {
    nfefixtures::NFeItens(nfe, 1);
    nfe.Ide.gCompraGov.tpEnteGov = tcgMunicipios;
    nfe.Ide.gCompraGov.pRedutor = 10;
    nfe.Ide.gCompraGov.tpOperGov = togFornecimento;
    nfe.Ide.gPagAntecipado.New().refNFe = "35260511222333000181550010000020011482139571";
    nfe.Ide.gPagAntecipado.New().refNFe = "35260511222333000181550010000020021482139572";
    Gerar();
    EXPECT_EQ(Filhos("infNFe/ide/gCompraGov"), (Nomes{"tpEnteGov", "pRedutor", "tpOperGov"}));
    // pRedutor is written with four decimals.
    EXPECT_EQ(Texto("infNFe/ide/gCompraGov/pRedutor"), "10.0000");
    EXPECT_EQ(Filhos("infNFe/ide/gPagAntecipado"), (Nomes{"refNFe", "refNFe"}));
    // togNenhum drops the whole group, even with tpEnteGov and pRedutor still set.
    nfe.Ide.gCompraGov.tpOperGov = togNenhum;
    Gerar();
    EXPECT_FALSE(Existe("infNFe/ide/gCompraGov"));
}

// ---- tax reform

class NFeReformaTest : public NFeImpostoValidacao {
protected:
    // The first item's IBS/CBS group, which every test below edits.
    TIBSCBS& IBSCBS() { return nfe.Det[0].Imposto.IBSCBS; }
};

TEST_F(NFeReformaTest, DocumentoSemIBSCBSNaoTemTotal) {
    nfefixtures::NFCeIBSCBS(nfe);
    auto erros = GerarEValidar();
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
    EXPECT_TRUE(Existe("infNFe/det/imposto/IBSCBS"));
    EXPECT_EQ(Filhos("infNFe/total"), (Nomes{"ICMSTot", "IBSCBSTot"}));

    // the same writer, a second document without IBS/CBS items
    IBSCBS().CST = cstNenhum;
    erros = GerarEValidar();
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
    EXPECT_FALSE(Existe("infNFe/det/imposto/IBSCBS"));
    EXPECT_EQ(Filhos("infNFe/total"), Nomes{"ICMSTot"});
    IBSCBS().CST = cst000;
    // With a CST but no cClassTrib, IBSCBSTot is not written.
    IBSCBS().cClassTrib.clear();
    Gerar();
    EXPECT_FALSE(Existe("infNFe/total/IBSCBSTot"));
}

TEST_F(NFeReformaTest, SituacoesSoDaNFeNaNFCe) {
    nfefixtures::NFCeIBSCBS(nfe);
    for (TCSTIBSCBS cst : {cst550, cst515, cst830, cst800, cst811, cst410}) {
        SCOPED_TRACE(CSTIBSCBSToStr(cst));
        IBSCBS().CST = cst;
        // cClassTrib is the CST's text followed by "001".
        IBSCBS().cClassTrib = CSTIBSCBSToStr(cst) + "001";
        auto erros = GerarEValidar();
        EXPECT_TRUE(erros.empty()) << Juntar(erros);
        EXPECT_EQ(Filhos("infNFe/det/imposto/IBSCBS"), (Nomes{"CST", "cClassTrib"}));
        EXPECT_TRUE(Existe("infNFe/total/IBSCBSTot"));
    }
}

TEST_F(NFeReformaTest, AliquotasZeradasECompraGovernamental) {
    nfefixtures::NFCeIBSCBS(nfe);
    // A default gIBSCBS still writes the full group, with zero rates as 0.0000 and values as 0.00.
    IBSCBS().gIBSCBS = TgIBSCBS();
    IBSCBS().indDoacao = tieNao;
    auto erros = GerarEValidar();
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
    EXPECT_EQ(Filhos("infNFe/det/imposto/IBSCBS"), (Nomes{"CST", "cClassTrib", "gIBSCBS"}));
    const std::string g = "infNFe/det/imposto/IBSCBS/gIBSCBS";
    EXPECT_EQ(Filhos(g), (Nomes{"vBC", "gIBSUF", "gIBSMun", "vIBS", "gCBS"}));
    EXPECT_EQ(Filhos(g + "/gIBSUF"), (Nomes{"pIBSUF", "vIBSUF"}));
    EXPECT_EQ(Texto(g + "/gIBSUF/pIBSUF"), "0.0000");
    EXPECT_EQ(Texto(g + "/gIBSUF/vIBSUF"), "0.00");

    // A government purchase adds indDoacao, gTribCompraGov and a gRed in each of the three
    // spheres.
    nfe.Ide.gCompraGov.tpEnteGov = tcgUniao;
    nfe.Ide.gCompraGov.tpOperGov = togFornecimento;
    IBSCBS().indDoacao = tieSim;
    erros = GerarEValidar();
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
    EXPECT_EQ(Filhos("infNFe/det/imposto/IBSCBS"), (Nomes{"CST", "cClassTrib", "indDoacao", "gIBSCBS"}));
    EXPECT_EQ(Texto("infNFe/det/imposto/IBSCBS/indDoacao"), "1");
    EXPECT_EQ(Filhos(g), (Nomes{"vBC", "gIBSUF", "gIBSMun", "vIBS", "gCBS", "gTribCompraGov"}));
    for (const char* esfera : {"/gIBSUF", "/gIBSMun", "/gCBS"}) EXPECT_TRUE(Existe(g + esfera + "/gRed")) << esfera;

    TgTribRegular& regular = IBSCBS().gIBSCBS.gTribRegular;
    // Regular taxation adds gTribRegular, placed before gTribCompraGov.
    regular.CSTReg = cst200;
    regular.cClassTribReg = "200001";
    regular.pAliqEfetRegCBS = 0.9;
    erros = GerarEValidar();
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
    EXPECT_EQ(Filhos(g), (Nomes{"vBC", "gIBSUF", "gIBSMun", "vIBS", "gCBS", "gTribRegular", "gTribCompraGov"}));
    EXPECT_EQ(Texto(g + "/gTribRegular/CSTReg"), "200");
}

TEST_F(NFeReformaTest, DiferimentoDevolucaoECreditoPresumido) {
    nfefixtures::NFCeIBSCBS(nfe);
    TgIBSUF& uf = IBSCBS().gIBSCBS.gIBSUF;
    uf.gDif.pDif = 10;
    uf.gDif.vDif = 0.01;
    uf.gDevTrib.vDevTrib = 0.02;
    TgCredPresOper& cred = IBSCBS().gCredPresOper;
    cred.cCredPres = cp01;
    cred.vBCCredPres = 120;
    cred.gIBSCredPres.pCredPres = 1;
    cred.gIBSCredPres.vCredPres = 1.2;
    cred.gIBSCredPres.vCredPresCondSus = 1.2;
    IBSCBS().gEstornoCred.vIBSEstCred = 123456.78;
    auto erros = GerarEValidar();
    // gDif and gDevTrib sit between pIBSUF and vIBSUF. In gIBSCredPres only pCredPres and
    // vCredPresCondSus are written, even though vCredPres is set too.
    EXPECT_EQ(Filhos("infNFe/det/imposto/IBSCBS/gIBSCBS/gIBSUF"), (Nomes{"pIBSUF", "gDif", "gDevTrib", "vIBSUF"}));
    EXPECT_EQ(Filhos("infNFe/det/imposto/IBSCBS"),
              (Nomes{"CST", "cClassTrib", "gIBSCBS", "gEstornoCred", "gCredPresOper"}));
    EXPECT_EQ(Filhos("infNFe/det/imposto/IBSCBS/gCredPresOper"), (Nomes{"vBCCredPres", "cCredPres", "gIBSCredPres"}));
    EXPECT_EQ(Filhos("infNFe/det/imposto/IBSCBS/gCredPresOper/gIBSCredPres"),
              (Nomes{"pCredPres", "vCredPresCondSus"}));
    EXPECT_EQ(Texto("infNFe/det/imposto/IBSCBS/gEstornoCred/vIBSEstCred"), "123456.78");
    EXPECT_EQ(Alertas("ID:#1/vIBSEstCred(Valor do IBS a ser estornado) - Tamanho maior que o máximo permitido"), 1);
    // the schema takes the reversal of 123456.78: only our length table is shorter
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
}

TEST_F(NFeReformaTest, DocumentoReferenciadoPeloItem) {
    nfefixtures::NFCeIBSCBS(nfe);
    Gerar();
    // The previous Gerar left the generated key in FpChaveNFe, with a valid check digit.
    TDFeReferenciado& ref = nfe.Det[0].DFeReferenciado;
    ref.chaveAcesso = writer.FpChaveNFe;  // a key with its check digit
    ref.nItem = 1;
    auto erros = GerarEValidar();
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
    EXPECT_EQ(Filhos("infNFe/det/DFeReferenciado"), (Nomes{"chaveAcesso", "nItem"}));
    EXPECT_EQ(Alertas("chaveAcesso"), 0);
    // Changing the last character breaks the check digit ('7' becomes '0', '0' becomes '1'), which
    // gives one invalid-content alert.
    ref.chaveAcesso.back() = ref.chaveAcesso.back() == '0' ? '1' : '0';
    Gerar();
    EXPECT_EQ(Alertas("ID:VB02/chaveAcesso(Chave de acesso do DF-e referenciado) - Conteúdo inválido."), 1);
}

TEST_F(NFeReformaTest, MonofasicoAjusteECreditoDaZonaFranca) {
    nfefixtures::NFeItens(nfe, 1);
    TIBSCBS& r = IBSCBS();
    r.cClassTrib = "620001";
    r.CST = cst620;
    TgIBSCBSMono& mono = r.gIBSCBSMono;
    mono.gMonoPadrao.qBCMono = 100;
    mono.gMonoPadrao.adRemIBS = 0.5;
    mono.gMonoPadrao.vIBSMono = 50;
    mono.gMonoRet.qBCMonoRet = 10;
    mono.gMonoRet.vCBSMonoRet = 2;
    mono.vTotIBSMonoItem = 50;
    r.gCredPresIBSZFM.competApur = EncodeDate(2026, 5, 10);
    r.gCredPresIBSZFM.tpCredPresIBSZFM = tcpBensConsumoFinal;
    r.gCredPresIBSZFM.vCredPresIBSZFM = 1.5;
    auto erros = GerarEValidar();
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
    // Members not set are still written: vTotCBSMonoItem here, and adRemIBSRet, vIBSMonoRet and
    // adRemCBSRet in gMonoRet.
    EXPECT_EQ(Filhos("infNFe/det/imposto/IBSCBS/gIBSCBSMono"),
              (Nomes{"gMonoPadrao", "gMonoRet", "vTotIBSMonoItem", "vTotCBSMonoItem"}));
    EXPECT_EQ(Filhos("infNFe/det/imposto/IBSCBS/gIBSCBSMono/gMonoRet"),
              (Nomes{"qBCMonoRet", "adRemIBSRet", "vIBSMonoRet", "adRemCBSRet", "vCBSMonoRet"}));
    // The period is written as year-month only: 2026-05-10 becomes "2026-05".
    EXPECT_EQ(Texto("infNFe/det/imposto/IBSCBS/gCredPresIBSZFM/competApur"), "2026-05");

    r.CST = cst811;
    r.cClassTrib = "811001";
    r.gAjusteCompet.competApur = EncodeDate(2026, 4, 30);
    r.gAjusteCompet.vIBS = 1;
    // The Zona Franca credit is reset so that it is not written alongside the 811 adjustment.
    r.gCredPresIBSZFM = TCredPresIBSZFM();
    erros = GerarEValidar();
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
    EXPECT_EQ(Filhos("infNFe/det/imposto/IBSCBS/gAjusteCompet"), (Nomes{"competApur", "vIBS", "vCBS"}));
    EXPECT_EQ(Texto("infNFe/det/imposto/IBSCBS/gAjusteCompet/competApur"), "2026-04");
}

// Doubles out as text from their decimal value, half away from zero.
TEST_F(NFeReformaTest, ValoresDoubleArredondadosPeloValorDecimal) {
    nfefixtures::NFCeIBSCBS(nfe);
    struct TCaso {
        double valor;
        const char* texto;
        const char* aliquota;
    };
    // 1.005 and 2.675 are just below their halves as doubles, yet round up. 0.00005 becomes "0.00"
    // with two decimals but "0.0001" with four.
    for (TCaso c : {TCaso{0.125, "0.13", "0.1250"}, TCaso{1.005, "1.01", "1.0050"}, TCaso{2.675, "2.68", "2.6750"},
                    TCaso{0.00005, "0.00", "0.0001"}}) {
        SCOPED_TRACE(c.texto);
        IBSCBS().gIBSCBS.gCBS.vCBS = c.valor;
        IBSCBS().gIBSCBS.gCBS.pCBS = c.valor;
        Gerar();
        EXPECT_EQ(Texto("infNFe/det/imposto/IBSCBS/gIBSCBS/gCBS/vCBS"), c.texto);
        EXPECT_EQ(Texto("infNFe/det/imposto/IBSCBS/gIBSCBS/gCBS/pCBS"), c.aliquota);
    }
}

} // namespace
