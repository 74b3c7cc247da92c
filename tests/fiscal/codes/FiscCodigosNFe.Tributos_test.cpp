// Code tables of the tax situation codes.
#include "CodigosNFeTeste.h"

// Each call pairs a writer with the reader that must invert it, over the values Valores gives from
// the member named. Where two writers share one reader, such as OrigemMercadoriaToStr and
// OrigToStr, both must produce codes that read back through that reader.
TEST(CodigosNFeTributos, IdaEVoltaDeTodosOsValores) {
    VerificaIdaEVolta(OrigemMercadoriaToStr, StrToOrigemMercadoria, Valores(oeVazio));
    VerificaIdaEVolta(OrigToStr, StrToOrigemMercadoria, Valores(oeVazio));

    // The pseudo-situations write the real code of their group, so they read back
    // as the plain situation; the eight newest codes have no reading position.
    const std::set<TCSTIcms> naoVoltam = {cstICMSOutraUF, cstPart10, cstPart90, cstRep41, cstRep60,
                                          cst01, cst12, cst13, cst14, cst21, cst72, cst73, cst74};
    // Both ICMS writers share StrToCSTIcms, so they get the same exception set. cst74 bounds the
    // values so that the newest codes are covered by the writing side.
    VerificaIdaEVolta(CSTIcmsToStr, StrToCSTIcms, Valores(cst74), naoVoltam);
    VerificaIdaEVolta(ICMSCSTToStr, StrToCSTIcms, Valores(cst74), naoVoltam);

    VerificaIdaEVolta(CSOSNIcmsToStr, StrToCSOSNIcms, Valores(csosn900));
    VerificaIdaEVolta(CSOSNToStr, StrToCSOSNIcms, Valores(csosn900));
    VerificaIdaEVolta(DeterminacaoBaseIcmsToStr, StrToDeterminacaoBaseIcms, Valores(dbiNenhum));
    // Only the two enumerations whose 255 value is checked in ListasQueTerminamEm255 pass true to
    // Valores here.
    VerificaIdaEVolta(DeterminacaoBaseIcmsSTToStr, StrToDeterminacaoBaseIcmsST, Valores(dbisValordaOperacao, true));
    VerificaIdaEVolta(MotivoDesoneracaoICMSToStr, StrToMotivoDesoneracaoICMS, Valores(mdiSolicitadoFisco, true));
    VerificaIdaEVolta(MotRedAdRemToStr, StrToMotRedAdRem, Valores(motOutros));
    VerificaIdaEVolta(IndicadorExToStr, StrToIndicadorEx, Valores(tieNao));
    // SimNaoToStr is checked against StrToIndicadorEx, so the generic yes/no writer must produce
    // codes that read back as TIndicadorEx.
    VerificaIdaEVolta(SimNaoToStr, StrToIndicadorEx, Valores(tieNao));
    VerificaIdaEVolta(IndicadorTotalToStr, StrToIndicadorTotal, Valores(itNaoSomaTotalNFe));
    VerificaIdaEVolta(IndEscalaToStr, StrToIndEscala, Valores(ieNenhum));
    VerificaIdaEVolta(CstIpiToStr, StrToCstIpi, Valores(ipi55));
    VerificaIdaEVolta(CSTPisToStr, StrToCSTPis, Valores(pis99));
    VerificaIdaEVolta(PISCSTToStr, StrToCSTPis, Valores(pis99));
    VerificaIdaEVolta(CSTCofinsToStr, StrToCSTCofins, Valores(cof99));
    VerificaIdaEVolta(COFINSCSTToStr, StrToCSTCofins, Valores(cof99));
    VerificaIdaEVolta(IndSomaPISSTToStr, StrToIndSomaPISST, Valores(ispPISSTCompoe));
    VerificaIdaEVolta(IndSomaCOFINSSTToStr, StrToIndSomaCOFINSST, Valores(iscCOFINSSTCompoe));
    VerificaIdaEVolta(ISSQNcSitTribToStr, StrToISSQNcSitTrib, Valores(ISSQNcSitTribISENTA));
    VerificaIdaEVolta(IndISSToStr, StrToIndISS, Valores(iiExigSuspProcessoAdm));
    VerificaIdaEVolta(IndIncentivoToStr, StrToIndIncentivo, Valores(iiNao));
    VerificaIdaEVolta(ISSQNIndIncentivoToStr, StrToIndIncentivo, Valores(iiNao));
    // RTISSNenhum writes "0", as ListasForaDaOrdemDosValores shows, so both writers must produce a
    // code that the reader maps back to it.
    VerificaIdaEVolta(RegTribISSQNToStr, StrToCRegTrib, Valores(RTISSNenhum));
    VerificaIdaEVolta(CRegTribToStr, StrToCRegTrib, Valores(RTISSNenhum));
    // The tax reform converters come last. Their readers are the single-argument forms that throw,
    // tested in LeitoresEstritosDaReformaTributaria.
    VerificaIdaEVolta(CSTIBSCBSToStr, StrToCSTIBSCBS, Valores(cst830));
    VerificaIdaEVolta(CCredPresToStr, StrToCCredPres, Valores(cp13));
    VerificaIdaEVolta(CSTISToStr, StrToCSTIS, Valores(cstis600));
    VerificaIdaEVolta(TpCredPresIBSZFMToStr, StrToTpCredPresIBSZFM, Valores(tcpBensInformaticaOutros));
}

TEST(CodigosNFeTributos, SituacoesDoICMS) {
    // Three members share the written code "90". cstICMSOutraUF and cstPart90 are
    // pseudo-situations that write the code of their group.
    for (const auto v : {cst90, cstICMSOutraUF, cstPart90})
        EXPECT_EQ(CSTIcmsToStr(v), "90");
    EXPECT_EQ(CSTIcmsToStr(cstICMSSN), "SN");
    // The two ICMS writers diverge on the newest codes: CSTIcmsToStr writes "72" for cst72, but
    // ICMSCSTToStr writes nothing for it. Both agree on older codes such as cst61.
    EXPECT_EQ(CSTIcmsToStr(cst72), "72");
    EXPECT_EQ(ICMSCSTToStr(cst61), "61");
    EXPECT_EQ(ICMSCSTToStr(cst72), "");

    // The pseudo-situations can still be read through their own texts, "91" and "90PART". The
    // simplified-regime mark is matched in lower case too, since "sn" reads as cstICMSSN.
    bool ok = false;
    EXPECT_EQ(StrToCSTIcms(ok, "90"), cst90);
    EXPECT_EQ(StrToCSTIcms(ok, "91"), cstICMSOutraUF);
    EXPECT_EQ(StrToCSTIcms(ok, "90PART"), cstPart90);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToCSTIcms(ok, "41Rep"), cstRep41);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToCSTIcms(ok, "sn"), cstICMSSN);
    EXPECT_TRUE(ok);
    // "72" is written but not read: the reader returns cstVazio and clears ok, which is why cst72
    // is in naoVoltam above.
    EXPECT_EQ(StrToCSTIcms(ok, "72"), cstVazio);
    EXPECT_FALSE(ok);
}

TEST(CodigosNFeTributos, GrupoDoSimplesNacional) {
    // Several simplified-regime codes travel in another code's group: 103, 300 and 400 go in group
    // 102, and 203 in group 202. The empty value has no group.
    const std::vector<std::pair<TCSOSNIcms, std::string>> casos = {
        {csosnVazio, ""},   {csosn101, "101"}, {csosn102, "102"}, {csosn103, "102"},
        {csosn201, "201"},  {csosn202, "202"}, {csosn203, "202"}, {csosn300, "102"},
        {csosn400, "102"},  {csosn500, "500"}, {csosn900, "900"},
    };
    for (const auto& [v, grupo] : casos)
        EXPECT_EQ(CSOSNIcmsToGrupoICMSSN(v), grupo) << v;
    // The group mapping leaves the written code alone: csosn103 still writes "103".
    EXPECT_EQ(CSOSNIcmsToStr(csosn103), "103");
}

TEST(CodigosNFeTributos, ListasQueTerminamEm255) {
    // 255 is not a named member, so it is cast. It writes the empty text, and the empty text reads
    // back as it with ok set.
    const auto semBase = static_cast<TDeterminacaoBaseIcmsST>(255);
    EXPECT_EQ(DeterminacaoBaseIcmsSTToStr(semBase), "");
    bool ok = false;
    EXPECT_EQ(StrToDeterminacaoBaseIcmsST(ok, ""), semBase);
    EXPECT_TRUE(ok);
    // An unknown code such as "7" still returns a member, dbisPrecoTabelado, and only the cleared
    // ok tells the caller the read failed.
    EXPECT_EQ(StrToDeterminacaoBaseIcmsST(ok, "7"), dbisPrecoTabelado);
    EXPECT_FALSE(ok);

    EXPECT_EQ(MotivoDesoneracaoICMSToStr(mdiOlimpiadaRio2016), "16");
    EXPECT_EQ(MotivoDesoneracaoICMSToStr(mdiSolicitadoFisco), "90");
    // The same empty-to-255 rule holds here. The unknown "13" yields mdiTaxi with ok false.
    EXPECT_EQ(StrToMotivoDesoneracaoICMS(ok, ""), static_cast<TMotivoDesoneracaoICMS>(255));
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToMotivoDesoneracaoICMS(ok, "13"), mdiTaxi);
    EXPECT_FALSE(ok);
}

TEST(CodigosNFeTributos, ListasForaDaOrdemDosValores) {
    // For each reader these tests pin the member returned on an unknown code, together with ok
    // false.
    bool ok = false;
    EXPECT_EQ(StrToIndicadorTotal(ok, "1"), itSomaTotalNFe);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToIndicadorTotal(ok, "2"), itNaoSomaTotalNFe);
    EXPECT_FALSE(ok);

    // RTISSNenhum is both the fallback for the unknown "9" and the member that writes "0".
    EXPECT_EQ(StrToCRegTrib(ok, "9"), RTISSNenhum);
    EXPECT_FALSE(ok);
    EXPECT_EQ(RegTribISSQNToStr(RTISSNenhum), "0");
    EXPECT_EQ(CRegTribToStr(RTISSNenhum), "0");

    // "s" and the unknown "X" both return ieRelevante, so only ok tells them apart. The empty text
    // reads as ieNenhum and is valid.
    EXPECT_EQ(StrToIndEscala(ok, "s"), ieRelevante);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToIndEscala(ok, ""), ieNenhum);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToIndEscala(ok, "X"), ieRelevante);
    EXPECT_FALSE(ok);

    // The empty text is a valid origin, oeVazio. The unknown "A" yields oeNacional with ok
    // cleared.
    EXPECT_EQ(StrToOrigemMercadoria(ok, ""), oeVazio);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToOrigemMercadoria(ok, "A"), oeNacional);
    EXPECT_FALSE(ok);
}

TEST(CodigosNFeTributos, LeitoresEstritosDaReformaTributaria) {
    // The strict readers map the empty text to their "none" member and throw on any unknown code.
    // The message names the type and quotes the input verbatim. Input is not trimmed: " 000"
    // fails, and its message shows two spaces after the colon.
    EXPECT_EQ(StrToCSTIBSCBS("000"), cst000);
    EXPECT_EQ(StrToCSTIBSCBS(""), cstNenhum);
    VerificaErro([] { StrToCSTIBSCBS("00"); }, "Valor string inválido para TCSTIBSCBS: 00");
    EXPECT_EQ(StrToCSTIS("000"), cstis000);
    VerificaErro([] { StrToCSTIS(" 000"); }, "Valor string inválido para TCSTIS:  000");
    VerificaErro([] { StrToCCredPres("14"); }, "Valor string inválido para TcCredPres: 14");
    VerificaErro([] { StrToTpCredPresIBSZFM("5"); }, "Valor string inválido para TTpCredPresIBSZFM: 5");
    EXPECT_EQ(StrToTpCredPresIBSZFM(""), tcpNenhum);

    // On failure the Try forms return false and leave the output as it was, so cst stays cst200.
    // On success they overwrite it.
    TCSTIBSCBS cst = cst200;
    EXPECT_FALSE(TryStrToCSTIBSCBS("0", cst));
    EXPECT_EQ(cst, cst200);
    TcCredPres cred = cp01;
    EXPECT_TRUE(TryStrToCCredPres("13", cred));
    EXPECT_EQ(cred, cp13);
    TCSTIS cstis = cstis100;
    EXPECT_FALSE(TryStrToCSTIS("SN", cstis));
    EXPECT_EQ(cstis, cstis100);
}
