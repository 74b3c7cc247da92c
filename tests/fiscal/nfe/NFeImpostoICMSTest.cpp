// The item's ICMS group: every tax situation (CST, CSOSN) and every origin,
// written into a whole document and checked against the schema's choice of
// ICMS groups; the situations and origins the layout does not have are
// refused with an alert and never written.
#include "NFeImpostoValidacao.h"

#include "tests/support/fiscal/NFeFixtures.h"

namespace {

// Every field of the ICMS filled, so each group writes all it can.
void PreencherTudo(TICMS& c) {
    // Fills every field, so a field missing from a group was left out by the writer, not unset.
    // The values are consistent: 100 × 18% = 18 for vICMS, and 100 with a 40% MVA gives vBCST 140.
    c.orig = oeNacional;
    c.modBC = dbiValorOperacao;
    c.pRedBC = V("10");
    c.cBenefRBC = "SP800001";
    c.vBC = V("100");
    c.pICMS = V("18");
    c.vICMS = V("18");
    c.vICMSOp = V("18");
    c.pDif = V("100");
    c.vICMSDif = V("18");
    c.vBCFCP = V("100");
    c.pFCP = V("2");
    c.vFCP = V("2");
    c.pFCPDif = V("100");
    c.vFCPDif = V("2");
    c.vFCPEfet = V("2");
    c.modBCST = dbisMargemValorAgregado;
    c.pMVAST = V("40");
    c.pRedBCST = V("5");
    c.vBCST = V("140");
    c.pICMSST = V("18");
    // 140 × 18% = 25.2, minus the own ICMS of 18, gives vICMSST 7.2; likewise 140 × 2% = 2.8 for
    // vFCPST.
    c.vICMSST = V("7.2");
    c.vBCFCPST = V("140");
    c.pFCPST = V("2");
    c.vFCPST = V("2.8");
    c.vBCSTRet = V("40");
    c.pST = V("18");
    c.vICMSSubstituto = V("3.1");
    c.vICMSSTRet = V("4.1");
    c.vBCFCPSTRet = V("40");
    c.pFCPSTRet = V("2");
    c.vFCPSTRet = V("0.8");
    c.vICMSDeson = V("5");
    c.motDesICMS = mdiOutros;
    c.indDeduzDeson = tieSim;
    c.pCredSN = V("1.25");
    c.vCredICMSSN = V("1.25");
    c.vBCSTDest = V("40");
    c.vICMSSTDest = V("4");
    c.vICMSSTDeson = V("1");
    c.motDesICMSST = mdiOutros;
    c.pRedBCEfet = V("10");
    c.vBCEfet = V("90");
    c.pICMSEfet = V("18");
    // vBCEfet 90 is 100 reduced by 10%, and 90 × 18% = 16.2.
    c.vICMSEfet = V("16.2");
    c.qBCMono = V("100");
    c.adRemICMS = V("1.2345");
    // Monophasic amounts are quantity times ad rem rate: 100 × 1.2345 = 123.45, 50 × 1.2345 =
    // 61.725 → 61.73, 30 × 1.2345 = 37.035 → 37.04; 12.35 is 10% of 123.45 rounded.
    c.vICMSMono = V("123.45");
    c.qBCMonoReten = V("50");
    c.adRemICMSReten = V("1.2345");
    c.vICMSMonoReten = V("61.73");
    c.pRedAdRem = V("10");
    c.motRedAdRem = motOutros;
    c.vICMSMonoOp = V("123.45");
    c.vICMSMonoDif = V("12.35");
    c.qBCMonoRet = V("30");
    c.adRemICMSRet = V("1.2345");
    c.vICMSMonoRet = V("37.04");
}

// One table row: the issuer's regime, CST and CSOSN, and the single child expected inside ICMS.
struct TCasoICMS {
    TCRT crt;
    TCSTIcms cst;
    TCSOSNIcms csosn;
    std::string grupo;  // the group written inside ICMS
    bool noLeiaute;     // the layout has the situation: the document is valid
};

// Trace label; it puts the enum's number beside the CST text, so a failing row can be identified
// even when its code text is empty.
std::string Nome(const TCasoICMS& c) {
    return "CRT " + CRTToStr(c.crt) + " CST '" + CSTIcmsToStr(c.cst) + "' (" + std::to_string(c.cst) +
           ") CSOSN '" + CSOSNIcmsToStr(c.csosn) + "' -> " + c.grupo;
}

const TCRT N = crtRegimeNormal, SN = crtSimplesNacional;

// Several codes share a group: 41 and 50 go to ICMS40, 103/300/400 to ICMSSN102 and 203 to
// ICMSSN202. With crtMEI the CSOSN wins over the CST, while crtSimplesExcessoReceita follows the
// ordinary regime. Refused rows expect a child named "ICMS", "ICMSSN", "ICMS80" or "ICMS81",
// written without a code.
const std::vector<TCasoICMS> kCasos = {
    {N, cst00, csosnVazio, "ICMS00", true},
    {N, cst10, csosnVazio, "ICMS10", true},
    {N, cst20, csosnVazio, "ICMS20", true},
    {N, cst30, csosnVazio, "ICMS30", true},
    {N, cst40, csosnVazio, "ICMS40", true},
    {N, cst41, csosnVazio, "ICMS40", true},
    {N, cst50, csosnVazio, "ICMS40", true},
    {N, cst51, csosnVazio, "ICMS51", true},
    {N, cst60, csosnVazio, "ICMS60", true},
    {N, cst70, csosnVazio, "ICMS70", true},
    {N, cst90, csosnVazio, "ICMS90", true},
    {N, cstPart10, csosnVazio, "ICMSPart", true},
    {N, cstPart90, csosnVazio, "ICMSPart", true},
    {N, cstRep41, csosnVazio, "ICMSST", true},
    {N, cstRep60, csosnVazio, "ICMSST", true},
    {N, cst02, csosnVazio, "ICMS02", true},
    {N, cst15, csosnVazio, "ICMS15", true},
    {N, cst53, csosnVazio, "ICMS53", true},
    {N, cst61, csosnVazio, "ICMS61", true},
    {crtSimplesExcessoReceita, cst00, csosnVazio, "ICMS00", true},
    // a monophasic situation goes its own way whatever the regime
    {SN, cst02, csosn102, "ICMS02", true},
    {SN, cst61, csosn102, "ICMS61", true},
    {SN, cstVazio, csosn101, "ICMSSN101", true},
    {SN, cstVazio, csosn102, "ICMSSN102", true},
    {SN, cstVazio, csosn103, "ICMSSN102", true},
    {SN, cstVazio, csosn300, "ICMSSN102", true},
    {SN, cstVazio, csosn400, "ICMSSN102", true},
    {SN, cstVazio, csosn201, "ICMSSN201", true},
    {SN, cstVazio, csosn202, "ICMSSN202", true},
    {SN, cstVazio, csosn203, "ICMSSN202", true},
    {SN, cstVazio, csosn500, "ICMSSN500", true},
    {SN, cstVazio, csosn900, "ICMSSN900", true},
    {crtMEI, cst00, csosn102, "ICMSSN102", true},
    // situations the layout does not have
    {N, cstVazio, csosnVazio, "ICMS", false},
    {N, cst45, csosnVazio, "ICMS", false},
    {N, cst80, csosnVazio, "ICMS80", false},
    {N, cst81, csosnVazio, "ICMS81", false},
    {N, cstICMSOutraUF, csosnVazio, "ICMS", false},
    {N, cstICMSSN, csosnVazio, "ICMS", false},
    {N, cst01, csosnVazio, "ICMS", false},
    {N, cst12, csosnVazio, "ICMS", false},
    {N, cst13, csosnVazio, "ICMS", false},
    {N, cst14, csosnVazio, "ICMS", false},
    {N, cst21, csosnVazio, "ICMS", false},
    {N, cst72, csosnVazio, "ICMS", false},
    {N, cst73, csosnVazio, "ICMS", false},
    {N, cst74, csosnVazio, "ICMS", false},
    {SN, cstVazio, csosnVazio, "ICMSSN", false},
};

class NFeImpostoICMSTest : public NFeImpostoValidacao {
protected:
    // The ordinary-regime NFC-e of the fixtures; its first item gets the case.
    TICMS& PrimeiroItem(TCRT crt) {
        // Keeps only the fixture's first item, so the "infNFe/det" paths below address exactly one
        // item.
        nfefixtures::NFCeCST00e60(nfe);
        nfe.Det.Delete(1);
        // Set after the fixture so that it overrides the fixture's regime.
        nfe.Emit.CRT = crt;
        // The reference stays valid only until Det is cleared or changed again.
        return nfe.Det[0].Imposto.ICMS;
    }
};

TEST_F(NFeImpostoICMSTest, CadaSituacaoNoGrupoQueOEsquemaAceita) {
    for (const TCasoICMS& caso : kCasos) {
        SCOPED_TRACE(Nome(caso));
        // Cleared before each case so that items and payments from the previous case do not carry
        // into this one.
        nfe.Det.Clear();
        nfe.pag.Clear();
        TICMS& icms = PrimeiroItem(caso.crt);
        PreencherTudo(icms);
        icms.CST = caso.cst;
        icms.CSOSN = caso.csosn;
        // ICMSPart also needs UFST and pBCOp, which PreencherTudo leaves unset.
        if (caso.cst == cstPart10 || caso.cst == cstPart90) {
            icms.UFST = "RJ";
            icms.pBCOp = V("50");
        }
        // Cleared so that the alert counts below see only this case's write.
        writer.ListaDeAlertas.clear();
        auto erros = GerarEValidar();
        // Exactly one child, so a code never produces two groups.
        EXPECT_EQ(Filhos("infNFe/det/imposto/ICMS"), std::vector<std::string>{caso.grupo});
        const std::string grupo = "infNFe/det/imposto/ICMS/" + caso.grupo;
        // The code is read from CSOSN when the group has one, otherwise from CST; an empty result
        // means no code was written.
        const std::string codigo = Existe(grupo + "/CSOSN") ? Texto(grupo + "/CSOSN") : Texto(grupo + "/CST");
        if (caso.noLeiaute) {
            EXPECT_TRUE(erros.empty()) << Juntar(erros) << No("infNFe/det")->OuterXml();
            EXPECT_TRUE(writer.ListaDeAlertas.empty()) << Juntar(writer.ListaDeAlertas);
            EXPECT_FALSE(codigo.empty());
        } else {
            // Refused: the code is not written, an alert says why, and the
            // document does not pass for valid.
            EXPECT_EQ(codigo, "");
            // The alert depends on the input: an empty CST (including the SN row with both codes
            // empty) says nothing was given, and any other code the layout lacks gives the N12
            // invalid-content alert, exactly once.
            const bool vazio = caso.cst == cstVazio;
            EXPECT_EQ(Alertas(vazio ? "Nenhum valor informado" : "ID:N12/CST(Código da situação tributária) - "
                                                                 "Conteúdo inválido."),
                      1)
                << Juntar(writer.ListaDeAlertas);
            EXPECT_FALSE(erros.empty());
        }
    }
}

// Eleven origins, each crossed with three regimes: no CSOSN (ordinary regime, group ICMS00), CSOSN
// 102 and CSOSN 101.
TEST_F(NFeImpostoICMSTest, CadaOrigem) {
    struct TOrigem {
        TOrigemMercadoria orig;
        std::string texto;  // "" when it is not written
        const char* alerta;
    };
    const std::vector<TOrigem> origens = {
        {oeNacional, "0", nullptr},
        {oeEstrangeiraImportacaoDireta, "1", nullptr},
        {oeEstrangeiraAdquiridaBrasil, "2", nullptr},
        {oeNacionalConteudoImportacaoSuperior40, "3", nullptr},
        {oeNacionalProcessosBasicos, "4", nullptr},
        {oeNacionalConteudoImportacaoInferiorIgual40, "5", nullptr},
        {oeEstrangeiraImportacaoDiretaSemSimilar, "6", nullptr},
        {oeEstrangeiraAdquiridaBrasilSemSimilar, "7", nullptr},
        {oeNacionalConteudoImportacaoSuperior70, "8", nullptr},
        {oeReservadoParaUsoFuturo, "", "ID:N11/orig(Origem da mercadoria) - Conteúdo inválido."},
        {oeVazio, "", "ID:N11/orig(Origem da mercadoria) - Nenhum valor informado."},
    };
    for (const TOrigem& o : origens) {
        for (TCSOSNIcms csosn : {csosnVazio, csosn102, csosn101}) {
            // Any CSOSN means a Simples Nacional issuer.
            const bool simples = csosn != csosnVazio;
            SCOPED_TRACE("orig " + std::to_string(o.orig) + " CSOSN '" + CSOSNIcmsToStr(csosn) + "'");
            nfe.Det.Clear();
            nfe.pag.Clear();
            TICMS& icms = PrimeiroItem(simples ? SN : N);
            icms.orig = o.orig;
            icms.CSOSN = csosn;
            // ICMSSN101 also needs the credit fields, which are not carried over from an earlier
            // case because the fixture is rebuilt.
            if (csosn == csosn101) {
                icms.pCredSN = V("1.25");
                icms.vCredICMSSN = V("0.93");
            }
            writer.ListaDeAlertas.clear();
            auto erros = GerarEValidar();
            // The group name is built from the CSOSN text, e.g. csosn102 gives ICMSSN102, matching
            // the case table.
            const std::string grupo = simples ? "infNFe/det/imposto/ICMS/ICMSSN" + CSOSNIcmsToStr(csosn)
                                              : "infNFe/det/imposto/ICMS/ICMS00";
            // orig is optional in ICMSSN102: left out when there is no code to write.
            const bool opcional = csosn == csosn102;
            if (!o.texto.empty()) {
                EXPECT_EQ(Texto(grupo + "/orig"), o.texto);
                EXPECT_TRUE(erros.empty()) << Juntar(erros);
                EXPECT_TRUE(writer.ListaDeAlertas.empty()) << Juntar(writer.ListaDeAlertas);
            } else if (opcional) {
                EXPECT_FALSE(Existe(grupo + "/orig"));
                EXPECT_TRUE(erros.empty()) << Juntar(erros);
            } else {
                EXPECT_EQ(Texto(grupo + "/orig"), "");
                EXPECT_EQ(Alertas(o.alerta), 1) << Juntar(writer.ListaDeAlertas);
                EXPECT_FALSE(erros.empty());
            }
            // The reserved code is alerted in every regime, including ICMSSN102, where the
            // opcional branch above leaves the tag out and checks no alert.
            if (o.orig == oeReservadoParaUsoFuturo) {
                EXPECT_EQ(Alertas("ID:N11/orig(Origem da mercadoria) - Conteúdo inválido."), 1);
            }
        }
    }
}

TEST_F(NFeImpostoICMSTest, RetidoAnteriormenteForcadoPelaRejeicao938) {
    TICMS& icms = PrimeiroItem(N);
    // Resets every field to its default, discarding the fixture's values, so only the CST is
    // given.
    icms = TICMS();
    icms.CST = cst60;
    // This first write only shows that, by default, ICMS60 holds just orig and CST.
    GerarEValidar();
    EXPECT_EQ(Filhos("infNFe/det/imposto/ICMS/ICMS60"), (std::vector<std::string>{"orig", "CST"}));
    // With fgtSempre, the four retained-ST fields are written even at zero: pST with four
    // decimals, vICMSSubstituto with two.
    writer.Opcoes().ForcarGerarTagRejeicao938 = fgtSempre;
    auto erros = GerarEValidar();
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
    EXPECT_EQ(Filhos("infNFe/det/imposto/ICMS/ICMS60"),
              (std::vector<std::string>{"orig", "CST", "vBCSTRet", "pST", "vICMSSubstituto", "vICMSSTRet"}));
    EXPECT_EQ(Texto("infNFe/det/imposto/ICMS/ICMS60/pST"), "0.0000");
    EXPECT_EQ(Texto("infNFe/det/imposto/ICMS/ICMS60/vICMSSubstituto"), "0.00");
}

TEST_F(NFeImpostoICMSTest, TributacaoEfetivaForcadaPelaRejeicao906ConformeAmbiente) {
    struct TCaso {
        TForcarGeracaoTag opcao;
        TFiscTipoAmbiente ambiente;
        TConsumidorFinal indFinal;
        bool escreve;
    };
    // fgtSomenteProducao writes the fields only in production and fgtSomenteHomologacao only in
    // homologation; even fgtSempre writes nothing unless the buyer is a final consumer.
    const TCaso casos[] = {
        {fgtNunca, taHomologacao, cfConsumidorFinal, false},
        {fgtSomenteProducao, taHomologacao, cfConsumidorFinal, false},
        {fgtSomenteProducao, taProducao, cfConsumidorFinal, true},
        {fgtSomenteHomologacao, taHomologacao, cfConsumidorFinal, true},
        {fgtSempre, taHomologacao, cfConsumidorFinal, true},
        {fgtSempre, taHomologacao, cfNao, false},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(std::to_string(c.opcao) + "/" + std::to_string(c.ambiente) + "/" + std::to_string(c.indFinal));
        nfe.Det.Clear();
        nfe.pag.Clear();
        TICMS& icms = PrimeiroItem(N);
        icms = TICMS();
        icms.CST = cstRep60;
        nfe.Ide.tpAmb = c.ambiente;
        nfe.Ide.indFinal = c.indFinal;
        writer.Opcoes().ForcarGerarTagRejeicao906 = c.opcao;
        auto erros = GerarEValidar();
        EXPECT_EQ(Existe("infNFe/det/imposto/ICMS/ICMSST/pRedBCEfet"), c.escreve);
        EXPECT_EQ(Existe("infNFe/det/imposto/ICMS/ICMSST/vICMSEfet"), c.escreve);
        // Schema validity is asserted only for final-consumer rows; the cfNao row is checked only
        // for the absent tags.
        if (c.indFinal == cfConsumidorFinal) {
            EXPECT_TRUE(erros.empty()) << Juntar(erros);
        }
    }
}

TEST_F(NFeImpostoICMSTest, Diferimento51ObrigatorioSoNoRioENoParana) {
    // With the same empty CST 51, cUF 35 writes only orig, CST and modBC, while 33 and 41 also
    // write the deferral fields in schema order; schema errors are not checked here.
    for (int cUF : {35, 33, 41}) {
        SCOPED_TRACE(cUF);
        nfe.Det.Clear();
        nfe.pag.Clear();
        TICMS& icms = PrimeiroItem(N);
        icms = TICMS();
        icms.CST = cst51;
        icms.modBC = dbiValorOperacao;
        nfe.Ide.cUF = cUF;
        GerarEValidar();
        std::vector<std::string> esperado{"orig", "CST", "modBC"};
        if (cUF != 35)
            esperado.insert(esperado.end(), {"pRedBC", "vBC", "pICMS", "vICMSOp", "pDif", "vICMSDif", "vICMS"});
        EXPECT_EQ(Filhos("infNFe/det/imposto/ICMS/ICMS51"), esperado);
    }
}

TEST_F(NFeImpostoICMSTest, PercentualDoDiferimentoMonofasico) {
    TICMS& icms = PrimeiroItem(N);
    icms = TICMS();
    icms.CST = cst53;
    icms.qBCMono = V("10");
    icms.pDif = V("100");
    // A whole 100 is written with two decimals and raises no pDif alert.
    GerarEValidar();
    EXPECT_EQ(Texto("infNFe/det/imposto/ICMS/ICMS53/pDif"), "100.00");
    EXPECT_EQ(Alertas("pDif"), 0);
    // 12.5 is written with four decimals, raises one size alert, and the schema still accepts the
    // document.
    icms.pDif = V("12.5");
    auto erros = GerarEValidar();
    EXPECT_EQ(Texto("infNFe/det/imposto/ICMS/ICMS53/pDif"), "12.5000");
    EXPECT_EQ(Alertas("ID:N15/pDif(Percentual do diferimento) - Tamanho maior que o máximo permitido"), 1);
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
}

TEST_F(NFeImpostoICMSTest, Repasse60NoLeiauteAnteriorA400) {
    TICMS& icms = PrimeiroItem(N);
    PreencherTudo(icms);
    icms.CST = cstRep60;
    // Under layout 3.10, cstRep60 writes an ICMS60 group with CST "60" instead of ICMSST; the
    // document is only written, not validated.
    nfe.infNFe.Versao = 3.10;
    Gerar();
    EXPECT_EQ(Filhos("infNFe/det/imposto/ICMS"), std::vector<std::string>{"ICMS60"});
    EXPECT_EQ(Filhos("infNFe/det/imposto/ICMS/ICMS60"),
              (std::vector<std::string>{"orig", "CST", "vBCSTRet", "vICMSSTRet", "vBCFCPSTRet", "pFCPSTRet",
                                        "vFCPSTRet", "vBCSTDest", "vICMSSTDest", "pRedBCEfet", "vBCEfet",
                                        "pICMSEfet", "vICMSEfet"}));
    EXPECT_EQ(Texto("infNFe/det/imposto/ICMS/ICMS60/CST"), "60");
}

TEST_F(NFeImpostoICMSTest, DesoneracaoNegativaContaComoAusente) {
    TICMS& icms = PrimeiroItem(N);
    PreencherTudo(icms);
    icms.CST = cst20;
    // A negative amount is treated as no exemption: all three exemption tags are left out, even
    // though PreencherTudo set motDesICMS and indDeduzDeson.
    icms.vICMSDeson = V("-5");
    auto erros = GerarEValidar();
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
    EXPECT_FALSE(Existe("infNFe/det/imposto/ICMS/ICMS20/vICMSDeson"));
    EXPECT_FALSE(Existe("infNFe/det/imposto/ICMS/ICMS20/motDesICMS"));
    EXPECT_FALSE(Existe("infNFe/det/imposto/ICMS/ICMS20/indDeduzDeson"));
}

// Currency in, text out: half away from zero on the decimal value.
TEST_F(NFeImpostoICMSTest, ValoresExatosArredondadosParaLonge) {
    struct TCaso {
        const char* valor;
        const char* vICMS;
        const char* pICMS;
    };
    // Rounding is done on the decimal value: 2.675 gives 2.68, where a double would hold it just
    // below .675 and round down. The last row carries through every digit to 1000000000000.00.
    // pICMS keeps four decimals, so 13.325 is only padded to 13.3250.
    const TCaso casos[] = {
        {"13.325", "13.33", "13.3250"},
        {"13.3249", "13.32", "13.3249"},
        {"0.005", "0.01", "0.0050"},
        {"2.675", "2.68", "2.6750"},
        {"999999999999.995", "1000000000000.00", "999999999999.9950"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.valor);
        nfe.Det.Clear();
        nfe.pag.Clear();
        // PrimeiroItem does not reset ICMS, so the fixture's first item keeps its own situation
        // and writes ICMS00; only vICMS and pICMS change.
        TICMS& icms = PrimeiroItem(N);
        icms.vICMS = V(c.valor);
        icms.pICMS = V(c.valor);
        Gerar();
        EXPECT_EQ(Texto("infNFe/det/imposto/ICMS/ICMS00/vICMS"), c.vICMS);
        EXPECT_EQ(Texto("infNFe/det/imposto/ICMS/ICMS00/pICMS"), c.pICMS);
    }
}

} // namespace
