// Code tables of identification, environment, party and state codes, and the
// behaviour the converter families share.
#include "CodigosNFeTeste.h"

// Pairs whose reader takes an ok flag use the lenient overload of VerificaIdaEVolta;
// StrToTipoAmbiente, StrToTpNFDebito, StrToTpNFCredito, StrToTpEnteGov and StrToTpOperGov take
// only the text, so they pick the strict overload, where a value that failed to read back would
// throw EFiscException and fail the test.
TEST(CodigosNFeIdentificacao, IdaEVoltaDeTodosOsValores) {
    VerificaIdaEVolta(TipoImpressaoToStr, StrToTipoImpressao, Valores(tiMsgEletronica));
    // Several writers, TpImpToStr here and later TpAmbToStr, ProcEmiToStr, TpNFToStr and
    // DestIndIEDestToStr, share their reader with another writer, so each must produce text that
    // reader accepts for every value.
    VerificaIdaEVolta(TpImpToStr, StrToTipoImpressao, Valores(tiMsgEletronica));
    VerificaIdaEVolta(TipoEmissaoToStr, StrToTipoEmissao, Valores(teOffLine));
    VerificaIdaEVolta(TpAmbToStr, StrToTpAmb, Valores(taHomologacao));
    VerificaIdaEVolta(TipoAmbienteToStr, StrToTipoAmbiente, Valores(taHomologacao));
    VerificaIdaEVolta(ProcessoEmissaoToStr, StrToProcessoEmissao, Valores(peContribuinteAplicativoFisco));
    VerificaIdaEVolta(ProcEmiToStr, StrToProcessoEmissao, Valores(peContribuinteAplicativoFisco));
    VerificaIdaEVolta(TipoNFeToStr, StrToTipoNFe, Valores(tnSaida));
    VerificaIdaEVolta(TpNFToStr, StrToTipoNFe, Valores(tnSaida));
    VerificaIdaEVolta(FinalidadeNFeToStr, StrToFinalidadeNFe, Valores(fnDebito));
    VerificaIdaEVolta(DestinoOperacaoToStr, StrToDestinoOperacao, Valores(doExterior));
    VerificaIdaEVolta(ConsumidorFinalToStr, StrToConsumidorFinal, Valores(cfConsumidorFinal));
    VerificaIdaEVolta(PresencaCompradorToStr, StrToPresencaComprador, Valores(pcOutros));
    VerificaIdaEVolta(IndIntermedToStr, StrToIndIntermed, Valores(iiOperacaoComIntermediador));
    VerificaIdaEVolta(TpNFDebitoToStr, StrToTpNFDebito, Valores(tdDesenquadramentodoSN));
    VerificaIdaEVolta(TpNFCreditoToStr, StrToTpNFCredito, Valores(tcTransferenciaCreditoSucessao));
    VerificaIdaEVolta(TpEnteGovToStr, StrToTpEnteGov, Valores(tcgMunicipios));
    VerificaIdaEVolta(TpOperGovToStr, StrToTpOperGov, Valores(togRecebimentoPag));
    VerificaIdaEVolta(CRTToStr, StrToCRT, Valores(crtMEI));
    VerificaIdaEVolta(IndIEDestToStr, StrToIndIEDest, Valores(inNaoContribuinte));
    VerificaIdaEVolta(DestIndIEDestToStr, StrToIndIEDest, Valores(inNaoContribuinte));
    VerificaIdaEVolta(ECFModRefToStr, StrToECFModRef, Valores(ECFModRef2D));
    VerificaIdaEVolta(IndicadorProcessoToStr, StrToIndicadorProcesso, Valores(ipOutros));
    VerificaIdaEVolta(TpAtoToStr, StrToTpAto, Valores(taConvenioICMS));
}

TEST(CodigosNFeIdentificacao, LeitorLenienteIgnoraCaixaEDevolveAPosicaoZero) {
    bool ok = false;
    // Lower-case "2c" still finds ECFModRef2C with ok true, so the lenient comparison ignores
    // letter case.
    EXPECT_EQ(StrToECFModRef(ok, "2c"), ECFModRef2C);
    EXPECT_TRUE(ok);

    // Unlisted: the list's position-0 value, ok false; nothing is trimmed.
    ok = true;
    // ok is set to true first so that EXPECT_FALSE shows the reader clears the flag on a miss
    // rather than leaving it as it was.
    EXPECT_EQ(StrToTpAmb(ok, ""), taProducao);
    EXPECT_FALSE(ok);
    ok = true;
    // The leading space is kept, so " 2" does not match "2" and falls back to taProducao.
    EXPECT_EQ(StrToTpAmb(ok, " 2"), taProducao);
    EXPECT_FALSE(ok);
    ok = true;
    // pcNao is only the fallback for an unlisted text here; ok false is the one sign that "6"
    // matched nothing.
    EXPECT_EQ(StrToPresencaComprador(ok, "6"), pcNao);
    EXPECT_FALSE(ok);

    // An empty entry is found by the empty text.
    ok = false;
    // ok starts false, and the empty text is a real match for iiSemOperacao, so ok turns true; "0"
    // is a separate entry.
    EXPECT_EQ(StrToIndIntermed(ok, ""), iiSemOperacao);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToIndIntermed(ok, "0"), iiOperacaoSemIntermediador);
    EXPECT_TRUE(ok);
}

TEST(CodigosNFeIdentificacao, RegimeTributarioComDuasPosicoes) {
    // crtRegimeNormal stands with the empty text and again with "3": the later wins.
    EXPECT_EQ(CRTToStr(crtRegimeNormal), "3");
    bool ok = false;
    // The empty text matches crtRegimeNormal's earlier entry, while the writer returns "3" from
    // its later one.
    EXPECT_EQ(StrToCRT(ok, ""), crtRegimeNormal);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToCRT(ok, "1"), crtSimplesNacional);
    EXPECT_TRUE(ok);
    // "7" is unlisted, and the list's position-0 value is crtRegimeNormal itself, so the result
    // cannot tell a hit from a miss; only ok does.
    EXPECT_EQ(StrToCRT(ok, "7"), crtRegimeNormal);
    EXPECT_FALSE(ok);
}

TEST(CodigosNFeIdentificacao, LeitoresEstritosComparamExatamente) {
    EXPECT_EQ(StrToTipoAmbiente("2"), taHomologacao);
    // Each message is the enumeration's type name followed by the input unchanged, so " 2" leaves
    // two spaces after the colon and "" leaves the message ending in ": ".
    VerificaErro([] { StrToTipoAmbiente(" 2"); }, "Valor string inválido para TFiscTipoAmbiente:  2");
    VerificaErro([] { StrToTipoAmbiente(""); }, "Valor string inválido para TFiscTipoAmbiente: ");
    // The strict readers accept only texts in their own table; these inputs are outside it and
    // throw.
    VerificaErro([] { StrToTpNFDebito("1"); }, "Valor string inválido para TtpNFDebito: 1");
    VerificaErro([] { StrToTpNFCredito("6"); }, "Valor string inválido para TtpNFCredito: 6");
    VerificaErro([] { StrToTpEnteGov("5"); }, "Valor string inválido para TtpEnteGov: 5");
    VerificaErro([] { StrToTpOperGov("3"); }, "Valor string inválido para TtpOperGov: 3");

    // The empty text is the none value where the table has an empty entry.
    EXPECT_EQ(StrToTpNFDebito(""), tdNenhum);
    EXPECT_EQ(StrToTpNFCredito(""), tcNenhum);
    EXPECT_EQ(StrToTpEnteGov(""), tcgNenhum);
    EXPECT_EQ(StrToTpOperGov(""), togNenhum);
}

TEST(CodigosNFeIdentificacao, TryStrToEscreveSoQuandoAcha) {
    TFiscTipoAmbiente amb = taHomologacao;
    // On a miss, the Try form leaves the variable as it was instead of falling back to the
    // position-0 value as the lenient reader does.
    EXPECT_FALSE(TryStrToTipoAmbiente("3", amb));
    EXPECT_EQ(amb, taHomologacao);
    EXPECT_TRUE(TryStrToTipoAmbiente("1", amb));
    EXPECT_EQ(amb, taProducao);

    TtpEnteGov ente = tcgUniao;
    EXPECT_FALSE(TryStrToTpEnteGov("x", ente));
    EXPECT_EQ(ente, tcgUniao);
    EXPECT_TRUE(TryStrToTpEnteGov("4", ente));
    EXPECT_EQ(ente, tcgMunicipios);

    // oper starts at togNenhum, so the check after the call shows the write really happened.
    TtpOperGov oper = togNenhum;
    EXPECT_TRUE(TryStrToTpOperGov("2", oper));
    EXPECT_EQ(oper, togRecebimentoPag);
}

TEST(CodigosNFeIdentificacao, ValorForaDaEnumeracaoEscreveVazio) {
    // Both a value past the last enumerator and a negative one write the empty text.
    EXPECT_EQ(TpAmbToStr(static_cast<TFiscTipoAmbiente>(7)), "");
    EXPECT_EQ(TpAmbToStr(static_cast<TFiscTipoAmbiente>(-1)), "");
}

TEST(CodigosNFeIdentificacao, DescricaoDoIndicadorDeProcesso) {
    const std::vector<std::string> esperadas = {"SEFAZ",       "JUSTIÇA FEDERAL", "JUSTIÇA ESTADUAL",
                                                "SECEX / RFB", "CONFAZ",          "OUTROS"};
    // Indexing esperadas by v relies on Valores yielding 0 through ipOutros, six values in the
    // same order as the six texts.
    for (const auto v : Valores(ipOutros))
        EXPECT_EQ(IndicadorProcessoToDescricao(v), esperadas[v]);
}

TEST(CodigosNFeIdentificacao, CodigosDosEstados) {
    // The state abbreviation must match exactly, upper case; any miss, including "", gives -1.
    EXPECT_EQ(UFToCUF("SP"), 35);
    EXPECT_EQ(UFToCUF("sp"), -1);
    EXPECT_EQ(UFToCUF(""), -1);
    EXPECT_EQ(UFToCUF("EX"), -1);
    // The reverse lookup gives the empty text for any code that is not a state.
    EXPECT_EQ(CUFToUF(53), "DF");
    EXPECT_EQ(CUFToUF(99), "");
    EXPECT_EQ(CUFToUF(0), "");
    // Unlike the date-time routines, 90 and 91 are no state here.
    EXPECT_EQ(CUFToUF(90), "");
    EXPECT_EQ(CUFToUF(91), "");
}
