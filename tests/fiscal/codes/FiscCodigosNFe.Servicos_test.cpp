// Code tables of models, versions, layouts, schemas, services and events, and
// the registry of event-code readers.
#include "CodigosNFeTeste.h"

#include <cmath>
#include <thread>

#include "platform/Exception.h"

TEST(CodigosNFeServicos, IdaEVoltaDeTodosOsValores) {
    VerificaIdaEVolta(ModeloDFToStr, StrToModeloDF, Valores(moNFCe));
    // Three operations share "RecepcaoEvento" (read as the last); the address-only
    // entries have no service name.
    VerificaIdaEVolta(LayOutToServico, ServicoToLayOut, Valores(LayURLConsultaNFCe),
                      {LayNFeCCe, LayNFeEvento, LayNFeURLQRCode, LayURLConsultaNFe, LayURLConsultaNFCe});
    VerificaIdaEVolta(TipoAutorToStr, StrToTipoAutor, Valores(taEmpresaSucessora));
    VerificaIdaEVolta(AutorizacaoToStr, StrToAutorizacao, Valores(taNaoInformar));
    VerificaIdaEVolta(IndAceitacaoToStr, StrToIndAceitacao, Valores(iaAceite));
    VerificaIdaEVolta(TpMotivoToStr, StrToTpMotivo, Valores(tmOutro));
    VerificaIdaEVolta(IndOperacaoToStr, StrToIndOperacao, Valores(ioRevogaCSC));

    // Each version goes through its double and back to itself with ok true, for ve400 and every
    // value below it.
    for (const auto v : Valores(ve400)) {
        bool ok = false;
        EXPECT_EQ(DblToVersaoDF(ok, VersaoDFToDbl(v)), v);
        EXPECT_TRUE(ok);
    }
}

TEST(CodigosNFeServicos, IdaEVoltaDosTiposDeEvento) {
    // Only the NF-e's events read back; "110112" reads as the cancellation by
    // substitution, not as the closing of other document kinds.
    int lidos = 0;
    // Every event value up to teAtualizacaoDataPrevisaoEntrega is written to its code. Codes
    // outside the NF-e list come back as teNaoMapeado with ok false and are skipped.
    for (const auto v : Valores(teAtualizacaoDataPrevisaoEntrega)) {
        bool ok = false;
        const auto lido = StrToTpEventoNFe(ok, TipoEventoToStr(v));
        if (!ok) {
            EXPECT_EQ(lido, teNaoMapeado) << v;
            continue;
        }
        ++lidos;
        // teEncerramento writes "110112", which the NF-e reader takes as teCancSubst, so that one
        // value reads back as a different one.
        EXPECT_EQ(lido, v == teEncerramento ? teCancSubst : v) << v;
    }
    // The NF-e list has 51 codes; teEncerramento and teCancSubst share one of them.
    EXPECT_EQ(lidos, 52);
}

TEST(CodigosNFeServicos, ModeloEVersoes) {
    EXPECT_EQ(ModeloDFToStr(moNFCe), "65");
    bool ok = false;
    EXPECT_EQ(StrToModeloDF(ok, "65"), moNFCe);
    EXPECT_TRUE(ok);
    // "59" is unlisted, so the reader falls back to moNFe with ok false.
    EXPECT_EQ(StrToModeloDF(ok, "59"), moNFe);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ModeloDFToNome(moNFe), "NFe");
    EXPECT_EQ(ModeloDFToNome(moNFCe), "NFCe");

    EXPECT_EQ(VersaoDFToStr(ve310), "3.10");
    EXPECT_DOUBLE_EQ(VersaoDFToDbl(ve310), 3.1);
    // A value outside the enumeration gives 0.0.
    EXPECT_DOUBLE_EQ(VersaoDFToDbl(static_cast<TVersaoDF>(9)), 0.0);
    // The number is bucketed. Below 3.0, including 0.0 and NaN, gives ve200; 3.0 up to just under
    // 3.1 gives ve300 (3.099 still does); 3.1 to under 4.0 gives ve310; 4.0 and above, such as
    // 4.5, gives ve400. Every case sets ok true.
    const std::vector<std::pair<double, TVersaoDF>> casos = {
        {2.99, ve200}, {3.0, ve300}, {3.099, ve300}, {3.1, ve310}, {3.99, ve310},
        {4.0, ve400},  {4.5, ve400}, {0.0, ve200},   {std::nan(""), ve200},
    };
    for (const auto& [numero, versao] : casos) {
        ok = false;
        EXPECT_EQ(DblToVersaoDF(ok, numero), versao) << numero;
        EXPECT_TRUE(ok);
    }

    // The QR version is written with no decimals ("2"), and veqr000 is 0.0.
    EXPECT_EQ(VersaoQrCodeToStr(veqr200), "2");
    EXPECT_DOUBLE_EQ(VersaoQrCodeToDbl(veqr000), 0.0);
    EXPECT_DOUBLE_EQ(VersaoQrCodeToDbl(veqr300), 3.0);
}

TEST(CodigosNFeServicos, ServicosEEsquemas) {
    bool ok = false;
    // Of the three layouts that share "RecepcaoEvento", the reader returns the last,
    // LayNFeEventoAN.
    EXPECT_EQ(ServicoToLayOut(ok, "RecepcaoEvento"), LayNFeEventoAN);
    EXPECT_TRUE(ok);
    // Service names match regardless of case. An unknown name falls back to LayNfeRecepcao with ok
    // false.
    EXPECT_EQ(ServicoToLayOut(ok, "nfestatusservico"), LayNfeStatusServico);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ServicoToLayOut(ok, "NfeQualquer"), LayNfeRecepcao);
    EXPECT_FALSE(ok);
    EXPECT_EQ(LayOutToServico(LayNFeURLQRCode), "");
    EXPECT_EQ(LayOutToServico(LayNfeConsulta), "NfeConsultaProtocolo");
    EXPECT_EQ(LayOutToSchema(LayNfeAutorizacao), schNfe);
    // Address-only layouts have no schema and map to schErro.
    EXPECT_EQ(LayOutToSchema(LayURLConsultaNFCe), schErro);

    // A service name to its schema stem, as the fiscal component composes them.
    const std::vector<std::pair<std::string, std::string>> composicao = {
        {"NfeAutorizacao", "Nfe"}, {"NfeStatusServico", "consStatServ"}, {"RecepcaoEvento", "envEvento"},
        {"NfeRetAutorizacao", "retEnviNFe"}, {"NfeInutilizacao", "InutNFe"},
    };
    // The chain service name → layout → schema → stem is checked end to end; ok is not looked at
    // here.
    for (const auto& [servico, esquema] : composicao)
        EXPECT_EQ(SchemaNFeToStr(LayOutToSchema(ServicoToLayOut(ok, servico))), esquema) << servico;

    EXPECT_EQ(SchemaNFeToStr(schErro), "Erro");
    EXPECT_EQ(SchemaNFeToStr(schAtualizacaoDataPrevisaoEntrega), "AtualizacaoDataPrevisaoEntrega");
    EXPECT_EQ(SchemaNFeToStr(static_cast<TSchemaNFe>(200)), "");
    // An event schema is written as "e" plus its event code. A schema that is not an event, such
    // as schNfe, gives "".
    EXPECT_EQ(SchemaEventoToStr(schcancNFe), "e110111");
    EXPECT_EQ(SchemaEventoToStr(schAtualizacaoDataPrevisaoEntrega), "e112150");
    EXPECT_EQ(SchemaEventoToStr(schNfe), "");
}

TEST(CodigosNFeServicos, EsquemasDaDistribuicao) {
    // Names are accepted with or without "sch" and in any case, and everything from the first "_"
    // on (version and ".xsd") is dropped.
    EXPECT_EQ(StrToSchemaDFe("resEvento_v1.01.xsd"), schresEvento);
    EXPECT_EQ(StrToSchemaDFe("RESNFE"), schresNFe);
    EXPECT_EQ(StrToSchemaDFe("schprocCTeSimp"), schprocCTeSimp);
    EXPECT_EQ(StrToSchemaDFe("procNFe_v4.00.xsd"), schprocNFe);
    try {
        // A prefix in capitals is not taken as "sch", so "sch" is added again; the message then
        // names "schSCHresNFe". Because "RESNFE" is accepted, the lookup itself does ignore case.
        StrToSchemaDFe("SCHresNFe");
        ADD_FAILURE() << "esperava exceção";
    } catch (const EFiscException&) {
        ADD_FAILURE() << "a exceção é a da plataforma, não a fiscal";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "\"schSCHresNFe\" não é um valor TSchemaDFe válido.");
    }
    // After "_v1.00" is dropped, "resXYZ" is still unknown, so the platform Exception is thrown.
    EXPECT_THROW(StrToSchemaDFe("resXYZ_v1.00"), Exception);
}

TEST(CodigosNFeServicos, TiposDeEvento) {
    EXPECT_EQ(TipoEventoToStr(teCancelamento), "110111");
    bool ok = false;
    EXPECT_EQ(StrToTpEventoNFe(ok, "110111"), teCancelamento);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToTpEventoNFe(ok, "110112"), teCancSubst);
    EXPECT_TRUE(ok);
    // "110113" is not an NF-e code: teNaoMapeado with ok false.
    EXPECT_EQ(StrToTpEventoNFe(ok, "110113"), teNaoMapeado);
    EXPECT_FALSE(ok);
    // "-99999" gives teNaoMapeado with ok true, so that text is a listed entry of the NF-e table.
    EXPECT_EQ(StrToTpEventoNFe(ok, "-99999"), teNaoMapeado);
    EXPECT_TRUE(ok);

    EXPECT_EQ(TipoEventoToNome(teCancelamento), "Cancelamento");
    EXPECT_EQ(TipoEventoToNome(teCancSubst), "CancelamentoPorSubstituicao");
    EXPECT_EQ(TipoEventoToNome(teautorizadoRedespIntermed), "AutorizadoRedespIntermed");
    // teInsucessoEntregaNFe has no name and gives "".
    EXPECT_EQ(TipoEventoToNome(teInsucessoEntregaNFe), "");
    EXPECT_EQ(TipoEventoToNome(teAtualizacaoDataPrevisaoEntrega), "AtualizacaoDataPrevisaoEntrega");
}

TEST(CodigosNFeServicos, CodigosDasMensagensDeEvento) {
    bool ok = false;
    // The empty entry maps to taNaoInformar with ok true. Unlisted "2" falls back to taNaoPermite,
    // the position-0 value, with ok false.
    EXPECT_EQ(StrToAutorizacao(ok, ""), taNaoInformar);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToAutorizacao(ok, "2"), taNaoPermite);
    EXPECT_FALSE(ok);
    EXPECT_EQ(TipoAutorToStr(taEmpresaSucessora), "8");
    EXPECT_EQ(StrToTipoAutor(ok, "4"), taEmpresaEmitente);
    EXPECT_FALSE(ok);

    // This strict reader has no empty entry, so "" throws.
    VerificaErro([] { StrToIndAceitacao(""); }, "Valor string inválido para TIndAceitacao: ");
    TIndAceitacao aceite = iaAceite;
    EXPECT_FALSE(TryStrToIndAceitacao("2", aceite));
    EXPECT_EQ(aceite, iaAceite);

    EXPECT_EQ(StrToSituacaoDFe(ok, "3"), snCancelado);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToSituacaoDFe(ok, "5"), snAutorizado);
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrToModal(ok, "06"), mdMultimodal);
    EXPECT_TRUE(ok);
    // Codes are compared as written: "06" finds mdMultimodal, but "6" misses and falls back to
    // mdRodoviario.
    EXPECT_EQ(StrToModal(ok, "6"), mdRodoviario);
    EXPECT_FALSE(ok);
}

namespace {
// It ignores the text, sets ok and always returns teGTV, so any lookup that reaches it can be
// recognised.
TFiscTipoEvento LeitorDeTeste(bool& ok, std::string_view) {
    ok = true;
    return teGTV;
}
} // namespace

TEST(CodigosNFeServicos, RegistroDeLeitoresDeEvento) {
    RegistrarStrToTpEventoNFe();
    // Registration can be repeated without changing any lookup below.
    RegistrarStrToTpEventoNFe();  // a second call changes nothing

    bool ok = false;
    // The document kind name is matched regardless of case: "nfe" and "NFe" reach the same reader.
    EXPECT_EQ(StrToTpEventoDFe(ok, "210210", "nfe"), teManifDestCiencia);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToTpEventoDFe(ok, "210210", "NFe"), teManifDestCiencia);

    // An unregistered kind: teNaoMapeado, ok untouched.
    ok = true;
    // For an unregistered kind, ok keeps whatever value it had, true or false; only the
    // teNaoMapeado result marks the miss.
    EXPECT_EQ(StrToTpEventoDFe(ok, "210210", "CTe"), teNaoMapeado);
    EXPECT_TRUE(ok);
    ok = false;
    EXPECT_EQ(StrToTpEventoDFe(ok, "210210", "CTe"), teNaoMapeado);
    EXPECT_FALSE(ok);

    // A name registered twice keeps its first reader.
    RegistrarStrToTpEvento(LeitorDeTeste, "NFE");
    EXPECT_EQ(StrToTpEventoDFe(ok, "110111", "NFe"), teCancelamento);
}

TEST(CodigosNFeServicos, RegistroAceitaChamadasConcorrentes) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        // Eight threads each register and look up 200 times. Each thread registers before its own
        // lookups, so "gtve" always finds the test reader, matched regardless of case.
        threads.emplace_back([] {
            for (int j = 0; j < 200; ++j) {
                RegistrarStrToTpEventoNFe();
                RegistrarStrToTpEvento(LeitorDeTeste, "GTVe");
                bool ok = false;
                EXPECT_EQ(StrToTpEventoDFe(ok, "110111", "NFe"), teCancelamento);
                EXPECT_EQ(StrToTpEventoDFe(ok, "x", "gtve"), teGTV);
            }
        });
    }
    // Each thread is joined before the vector is destroyed; destroying a std::thread that can
    // still be joined calls std::terminate.
    for (auto& t : threads)
        t.join();
}
