// Code tables of payment, card brand, freight, transport and goods codes.
#include "CodigosNFeTeste.h"

TEST(CodigosNFePagamento, IdaEVoltaDeTodosOsValores) {
    VerificaIdaEVolta(IndicadorPagamentoToStr, StrToIndicadorPagamento, Valores(ipNenhum));
    VerificaIdaEVolta(IndPagToStr, StrToIndPag, Valores(ipNenhum));
    VerificaIdaEVolta(FormaPagamentoToStr, StrToFormaPagamento, Valores(fpPagamentoPosterior));
    // With com255, 255 is added as well; it is the no-brand value and writes the empty text, which
    // the reader maps back to it.
    VerificaIdaEVolta(BandeiraCartaoToStr, StrToBandeiraCartao, Valores(bcOutros, true));
    VerificaIdaEVolta(TpIntegraToStr, StrToTpIntegra, Valores(tiPagNaoIntegrado));
    // CardTpIntegraToStr is another writer for the same table and shares StrToTpIntegra.
    VerificaIdaEVolta(CardTpIntegraToStr, StrToTpIntegra, Valores(tiPagNaoIntegrado));
    VerificaIdaEVolta(ModalidadeFreteToStr, StrToModalidadeFrete, Valores(mfSemFrete));
    VerificaIdaEVolta(TpGuiaToStr, StrToTpGuia, Valores(tpgGuiaFlorestal));
    VerificaIdaEVolta(TipoViaTranspToStr, StrToTipoViaTransp, Valores(tvPorReboque));
    VerificaIdaEVolta(TipoIntermedioToStr, StrToTipoIntermedio, Valores(tiEncomenda));
    VerificaIdaEVolta(IndImportToStr, StrToIndImport, Valores(iiImportado));
    VerificaIdaEVolta(TipoOperacaoToStr, StrToTipoOperacao, Valores(toOutros));
    VerificaIdaEVolta(CondicaoVeiculoToStr, StrToCondicaoVeiculo, Valores(cvSemiAcabado));
    VerificaIdaEVolta(TipoArmaToStr, StrToTipoArma, Valores(taUsoRestrito));
}

TEST(CodigosNFePagamento, IndicadorDePagamento) {
    // The strict reader has an empty entry for ipNenhum, and the writer gives "" for it, so
    // ipNenhum survives the round trip.
    EXPECT_EQ(StrToIndicadorPagamento(""), ipNenhum);
    EXPECT_EQ(IndicadorPagamentoToStr(ipNenhum), "");
    VerificaErro([] { StrToIndicadorPagamento("3"); }, "Valor string inválido para TIndicadorPagamento: 3");
    bool ok = true;
    // The lenient StrToIndPag does not throw on "3"; it falls back to ipVista, its position-0
    // value, with ok false.
    EXPECT_EQ(StrToIndPag(ok, "3"), ipVista);
    EXPECT_FALSE(ok);
}

TEST(CodigosNFePagamento, FormaDePagamento) {
    // The code is "91", outside the usual two-digit run, and it reads back with ok true.
    EXPECT_EQ(FormaPagamentoToStr(fpPagamentoPosterior), "91");
    bool ok = false;
    EXPECT_EQ(StrToFormaPagamento(ok, "91"), fpPagamentoPosterior);
    EXPECT_TRUE(ok);
    // "06" is not a listed code, so the reader falls back to fpDinheiro with ok false.
    EXPECT_EQ(StrToFormaPagamento(ok, "06"), fpDinheiro);
    EXPECT_FALSE(ok);

    // Only fpOutro uses the caller's text, and only when it is not empty; otherwise it reads
    // "Outro". Every other value ignores the text, as the "qualquer" case shows.
    EXPECT_EQ(FormaPagamentoToDescricao(fpOutro, "Fiado da casa"), "Fiado da casa");
    EXPECT_EQ(FormaPagamentoToDescricao(fpOutro, ""), "Outro");
    EXPECT_EQ(FormaPagamentoToDescricao(fpDinheiro, "qualquer"), "Dinheiro");
    EXPECT_EQ(FormaPagamentoToDescricao(fpCartaoCredito, ""), "Cartão de Crédito");
    EXPECT_EQ(FormaPagamentoToDescricao(fpPagamentoInstantaneoEstatico, ""), "PIX - Estático");
    EXPECT_EQ(FormaPagamentoToDescricao(fpPagamentoPosterior, ""), "Pagamento Posterior");
}

TEST(CodigosNFePagamento, BandeiraDoCartao) {
    // 255 lies outside the named brands; it is the value the empty entry stands for.
    const auto semBandeira = static_cast<TBandeiraCartao>(255);
    EXPECT_EQ(BandeiraCartaoToStr(bcOutros), "99");
    EXPECT_EQ(BandeiraCartaoToStr(semBandeira), "");
    bool ok = false;
    // "" reads as the 255 value with ok true, while the unlisted "28" falls back to bcVisa with ok
    // false.
    EXPECT_EQ(StrToBandeiraCartao(ok, ""), semBandeira);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToBandeiraCartao(ok, "28"), bcVisa);
    EXPECT_FALSE(ok);
    EXPECT_EQ(BandeiraCartaoToDescricao(bcDinersClub), "Diners Club");
    EXPECT_EQ(BandeiraCartaoToDescricao(bcTicket), "Ticket");
    EXPECT_EQ(BandeiraCartaoToDescricao(bcOutros), "Outros");
    // The 255 value has no description and gives the empty text.
    EXPECT_EQ(BandeiraCartaoToDescricao(semBandeira), "");
}

TEST(CodigosNFePagamento, ModalidadeDeFretePorVersao) {
    // The text depends on the layout version: for mfContaDestinatario, ve310 gives "1 - DEST/REM"
    // and ve400 gives "1 - DESTINATARIO"; for mfContaEmitente, ve200 gives "0 - EMITENTE" and
    // ve400 gives "0 - REMETENTE".
    EXPECT_EQ(ModalidadeFreteToDescricao(mfContaDestinatario, ve310), "1 - DEST/REM");
    EXPECT_EQ(ModalidadeFreteToDescricao(mfContaDestinatario, ve400), "1 - DESTINATARIO");
    EXPECT_EQ(ModalidadeFreteToDescricao(mfContaEmitente, ve200), "0 - EMITENTE");
    EXPECT_EQ(ModalidadeFreteToDescricao(mfContaEmitente, ve400), "0 - REMETENTE");
    EXPECT_EQ(ModalidadeFreteToDescricao(mfSemFrete, ve300), "9 - SEM FRETE");
    // A value outside the enumeration gives "" whatever the version.
    EXPECT_EQ(ModalidadeFreteToDescricao(static_cast<TModalidadeFrete>(6), ve400), "");
}

TEST(CodigosNFePagamento, GuiaDeTransito) {
    // The strict reader maps "" to tpgNenhum and throws on any text outside the table.
    EXPECT_EQ(StrToTpGuia(""), tpgNenhum);
    VerificaErro([] { StrToTpGuia("8"); }, "Valor string inválido para TtpGuia: 8");
}

TEST(CodigosNFePagamento, DescricoesDeVeiculosEArmas) {
    EXPECT_EQ(TipoOperacaoToDescricao(toVendaConcessionaria), "1-VENDA CONCESSIONÁRIA");
    EXPECT_EQ(TipoOperacaoToDescricao(toOutros), "0-OUTROS");
    EXPECT_EQ(CondicaoVeiculoToDescricao(cvSemiAcabado), "3-SEMI-ACABADO");
    EXPECT_EQ(TipoArmaToDescricao(taUsoRestrito), "1-USO RESTRITO");

    // Known numeric codes give "code-TEXT". Unknown ones give the number followed straight by "NÃO
    // DEFINIDO", with no hyphen: 5 gives "5NÃO DEFINIDO".
    EXPECT_EQ(TpRestToDescricao(0), "0-NÃO HÁ");
    EXPECT_EQ(TpRestToDescricao(9), "9-OUTRAS");
    EXPECT_EQ(TpRestToDescricao(5), "5NÃO DEFINIDO");
    // Known species codes are written padded to two digits ("05"), but an unknown 0 stays unpadded
    // in "0NÃO DEFINIDA".
    EXPECT_EQ(EspVeicToDescricao(5), "05-TRAÇÃO");
    EXPECT_EQ(EspVeicToDescricao(0), "0NÃO DEFINIDA");
    EXPECT_EQ(TpVeicToDescricao(26), "26-MOTOR-CASA");
    EXPECT_EQ(TpVeicToDescricao(27), "27NÃO DEFINIDO");

    // "7" and "07" both reach the "07" entry. Unknown text, even "AZUL", is echoed before "NÃO
    // DEFINIDA", and "" gives that word alone.
    EXPECT_EQ(CorDENATRANToDescricao("07"), "07-GRENÁ");
    EXPECT_EQ(CorDENATRANToDescricao("7"), "07-GRENÁ");
    EXPECT_EQ(CorDENATRANToDescricao("17"), "17NÃO DEFINIDA");
    EXPECT_EQ(CorDENATRANToDescricao("AZUL"), "AZULNÃO DEFINIDA");
    EXPECT_EQ(CorDENATRANToDescricao(""), "NÃO DEFINIDA");
    EXPECT_EQ(TpCombToDescricao("27"), "27-ETANOL/ELÉTRICO");
    EXPECT_EQ(TpCombToDescricao("16"), "16-ÁLCOOL/GASOLINA");
    EXPECT_EQ(TpCombToDescricao("99"), "99NÃO DEFINIDO");

    EXPECT_EQ(VINToDescricao("R"), "R-REMARCADO");
    EXPECT_EQ(VINToDescricao("N"), "N-NORMAL");
    // The match is case-sensitive, and unlike the numeric tables, an unmatched letter is not
    // echoed in front.
    EXPECT_EQ(VINToDescricao("n"), "NÃO DEFINIDA");
}
