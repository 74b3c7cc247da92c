// The reader's frame (roots, protocol, attributes, versions) and its reading
// rules (absent groups, defaults, lists, codes and conversion errors), each on
// a small document that shows the case.
#include <gtest/gtest.h>

#include "fiscal/base/FiscExceptions.h"
#include "tests/fiscal/nfe/NFeXmlReaderTestUtil.h"
#include "platform/DateTime.h"

using namespace leitor_nfe;

namespace {

// A complete protocol whose fields the frame tests check: tpAmb 1, cStat 100, cMsg 7 and a UTC
// receipt time.
const std::string kProtNFe =
    "<protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb><chNFe>35240511222333000181650010000001231123456788</chNFe>"
    "<dhRecbto>2024-05-10T14:30:05Z</dhRecbto><nProt>135240000012345</nProt><cStat>100</cStat>"
    "<xMotivo>Autorizado</xMotivo><cMsg>7</cMsg><xMsg>Mensagem</xMsg></infProt></protNFe>";

// A minimal ide whose nNF of 1 shows that the document part was read.
const std::string kIde = "<ide><cUF>35</cUF><nNF>1</nNF><tpNF>1</tpNF><dhEmi>2024-05-10T14:30:00-03:00</dhEmi></ide>";

// The message of the exception of type E that the reading raises; "" when none.
template <class E>
std::string Erro(const std::string& xml, TNFe* nfe = nullptr) {
    // A local model is used when the caller passes none. Only exceptions of type E are turned into
    // a message; any other type propagates and fails the test.
    TNFe local;
    TNFeXmlReader leitor(nfe ? nfe : &local);
    leitor.Arquivo = xml;
    try {
        leitor.LerXml();
    } catch (const E& e) {
        return e.what();
    }
    return "";
}

// nItem is always "1" here; the reader numbers items by their order, not by this attribute.
std::string Det(const std::string& prod, const std::string& imposto = "") {
    return "<det nItem=\"1\"><prod>" + prod + "</prod><imposto>" + imposto + "</imposto></det>";
}

// ---- frame

TEST(NFeXmlReaderQuadro, WrapperRootsAreComparedWithTheirPrefix) {
    // The procNFe spelling is accepted as a wrapper, like nfeProc. tpAmb 1 reads as taProducao,
    // and the "Z" receipt time is stored as written, 14:30:05.
    auto nfe = Ler("<procNFe>" + kProtNFe + Documento(kIde) + "</procNFe>");
    EXPECT_EQ(nfe->procNFe.cStat, 100);
    EXPECT_EQ(nfe->procNFe.tpAmb, taProducao);
    EXPECT_EQ(nfe->procNFe.dhRecbto, DH(2024, 5, 10, 14, 30, 5));
    EXPECT_EQ(nfe->procNFe.cMsg, 7);
    EXPECT_EQ(nfe->procNFe.xMsg, "Mensagem");
    EXPECT_EQ(nfe->Ide.nNF, 1);

    // The root name is compared with its prefix, so p:nfeProc is not a wrapper. Read as the
    // document itself, it has no infNFe child, and the reading ends with the frame error.
    EXPECT_EQ(Erro<Exception>("<p:nfeProc xmlns:p=\"http://www.portalfiscal.inf.br/nfe\">" + kProtNFe + Documento(kIde) +
                              "</p:nfeProc>"),
              "Arquivo xml incorreto.");
}

TEST(NFeXmlReaderQuadro, AnyOtherRootIsTheDocumentAndAWrapperWithoutNFeReadsOnlyTheProtocol) {
    // Any root that is not a wrapper is read as the NFe element, whatever its name.
    auto nfe = Ler("<Documento><infNFe Id=\"NFe1\" versao=\"4.00\">" + kIde + "</infNFe></Documento>");
    EXPECT_EQ(nfe->infNFe.ID, "NFe1");
    EXPECT_EQ(nfe->Ide.nNF, 1);

    // A wrapper with only a protocol is not an error: the protocol is read and infNFe stays empty.
    nfe = Ler("<nfeProc versao=\"4.00\">" + kProtNFe + "</nfeProc>");
    EXPECT_EQ(nfe->procNFe.nProt, "135240000012345");
    EXPECT_EQ(nfe->infNFe.ID, "");
}

TEST(NFeXmlReaderQuadro, FailuresOfTheFrame) {
    struct Caso {
        std::string xml;
        std::string mensagem;
    };
    // Each case gives its own frame message: empty text, a root with no infNFe, a wrapper whose
    // NFe lacks infNFe, a missing Id and a missing versao.
    const Caso casos[] = {
        {"", "Arquivo xml da Nfe não carregado."},
        {"<NFe><outro/></NFe>", "Arquivo xml incorreto."},
        {"<nfeProc>" + kProtNFe + "<NFe><outro/></NFe></nfeProc>", "Arquivo xml incorreto."},
        {"<NFe><infNFe versao=\"4.00\"/></NFe>", "Não encontrei o atributo: Id"},
        {"<NFe><infNFe Id=\"NFe1\"/></NFe>", "Não encontrei o atributo: versao"},
    };
    for (const Caso& c : casos) EXPECT_EQ(Erro<Exception>(c.xml), c.mensagem) << c.xml;

    // A null target is accepted by the constructor; the error comes only when LerXml runs.
    TNFeXmlReader semModelo(nullptr);
    semModelo.Arquivo = Documento(kIde);
    try {
        semModelo.LerXml();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Destino não informado, informe a classe [TNFe] de destino.");
    }

    // An empty, non-numeric or trailing-garbage versao raises EConvertError naming the attribute.
    // A text cut off inside infNFe fails earlier, as an XML error.
    for (const char* versao : {"", "quatro", "4.0x"})
        EXPECT_NE(Erro<EConvertError>(Documento("", versao)).find("versao"), std::string::npos) << versao;
    EXPECT_FALSE(Erro<EFiscXmlException>("<NFe><infNFe>").empty());
}

TEST(NFeXmlReaderQuadro, VersionSeparatorsAndIdAsWritten) {
    struct Caso {
        const char* versao;
        double valor;
    };
    // Both dot and comma work as the decimal mark, and blanks are trimmed. With both present,
    // "1.234,5" reads as 1234.5: the dot is grouping and the comma is decimal.
    for (Caso c : {Caso{"4.00", 4}, Caso{"4,00", 4}, Caso{" 3.10 ", 3.1}, Caso{"1.234,5", 1234.5}})
        EXPECT_DOUBLE_EQ(Ler(Documento("", c.versao))->infNFe.Versao, c.valor) << c.versao;

    // The Id is kept untrimmed, spaces included.
    auto nfe = Ler("<NFe><infNFe Id=\" NFe123 \" versao=\"4.00\"/></NFe>");
    EXPECT_EQ(nfe->infNFe.ID, " NFe123 ");
}

TEST(NFeXmlReaderQuadro, QrCodeTextLosesOneCDataWrapperAndAnAbsentSignatureChangesNothing) {
    // The escaped text parses to a literal CDATA wrapper inside qrCode, and the reader strips one
    // such wrapper. The model's signature URI is set first to show that a missing Signature leaves
    // it alone.
    std::string xml =
        "<NFe><infNFe Id=\"NFe1\" versao=\"4.00\"/><infNFeSupl><qrCode>&lt;![CDATA[https://q?p=1]]&gt;"
        "</qrCode></infNFeSupl></NFe>";
    auto nfe = std::make_unique<TNFe>();
    nfe->signature.URI = "#antes";
    nfe = Ler(xml, std::move(nfe));
    EXPECT_EQ(nfe->infNFeSupl.qrCode, "https://q?p=1");
    EXPECT_EQ(nfe->infNFeSupl.urlChave, "");
    EXPECT_EQ(nfe->signature.URI, "#antes");
}

TEST(NFeXmlReaderQuadro, ReadingTwiceAppendsTheItemsAgainAndAFailureKeepsWhatWasRead) {
    // Reading into the same model again appends the two items a second time, and numbering
    // continues, so the fourth item gets nItem 4.
    std::string xml = Documento(kIde + Det("<cProd>1</cProd>") + Det("<cProd>2</cProd>"));
    auto nfe = Ler(xml);
    nfe = Ler(xml, std::move(nfe));
    ASSERT_EQ(nfe->Det.Count(), 4);
    EXPECT_EQ(nfe->Det[3].Prod.nItem, 4);

    TNFe parcial;
    // The date 2024-02-30 does not exist. The failure leaves the protocol, ide and the duplicate
    // entry already in the model: the dup is appended before its dVenc is converted, so the count
    // is 1.
    EXPECT_FALSE(
        Erro<EConvertError>(
            "<nfeProc>" + kProtNFe + Documento(kIde + "<cobr><dup><dVenc>2024-02-30</dVenc></dup></cobr>") + "</nfeProc>",
            &parcial)
            .empty());
    EXPECT_EQ(parcial.procNFe.cStat, 100);
    EXPECT_EQ(parcial.Ide.nNF, 1);
    EXPECT_EQ(parcial.Cobr.Dup.Count(), 1);
}

// ---- versions

TEST(NFeXmlReaderVersoes, Version310ReadsTheVersion3ElementsAndSkipsTheVersion4Ones) {
    // In 3.10 dhEmi fills dEmi, and idDest, indFinal and indPres are read. indIntermed,
    // tpNFDebito, indEscala and gCred are version-4 elements and are skipped, so they stay at
    // their defaults.
    std::string ide =
        "<ide><dhEmi>2024-05-10T14:30:00-03:00</dhEmi><idDest>2</idDest><indFinal>1</indFinal>"
        "<indPres>4</indPres><indIntermed>1</indIntermed><tpNFDebito>99</tpNFDebito></ide>";
    std::string prod = "<indEscala>N</indEscala><gCred><cCredPresumido>X</cCredPresumido></gCred>";
    std::string pag =
        "<pag><tPag>01</tPag><vPag>10.00</vPag></pag><pag><tPag>04</tPag><vPag>5.00</vPag></pag>"
        "<pag><vTroco>9.00</vTroco></pag>";
    auto nfe = Ler(Documento(ide + Det(prod) + pag, "3.10"));
    EXPECT_EQ(nfe->Ide.dEmi, DH(2024, 5, 10, 14, 30));
    EXPECT_EQ(nfe->Ide.idDest, doInterestadual);
    EXPECT_EQ(nfe->Ide.indFinal, cfConsumidorFinal);
    EXPECT_EQ(nfe->Ide.indPres, pcEntregaDomicilio);
    EXPECT_EQ(nfe->Ide.indIntermed, iiSemOperacao);
    EXPECT_EQ(nfe->Ide.tpNFDebito, tdNenhum);
    EXPECT_EQ(nfe->Det[0].Prod.indEscala, ieNenhum);
    EXPECT_EQ(nfe->Det[0].Prod.CredPresumido.Count(), 0);
    // In 3.10 each pag element is a payment entry, even the third, which holds only vTroco. vTroco
    // itself is not read and stays zero.
    ASSERT_EQ(nfe->pag.Count(), 3);
    EXPECT_EQ(nfe->pag[1].tPag, fpCartaoDebito);
    EXPECT_EQ(nfe->pag.vTroco, Currency());
}

TEST(NFeXmlReaderVersoes, Version200ReadsDatesAndTimeApartAndLeavesPaymentsAndVersion3Fields) {
    // In 2.00 the date and the time come from dEmi, dSaiEnt and hSaiEnt, and dhEmi is ignored.
    // idDest, indFinal, idEstrangeiro and IM are not read.
    std::string ide =
        "<ide><dEmi>2010-03-04</dEmi><dSaiEnt>2010-03-05</dSaiEnt><hSaiEnt>07:08:09</hSaiEnt>"
        "<dhEmi>2024-01-01T00:00:00</dhEmi><idDest>2</idDest><indFinal>1</indFinal></ide>"
        "<dest><CNPJ>1</CNPJ><idEstrangeiro>X</idEstrangeiro><indIEDest>2</indIEDest><IM>9</IM></dest>";
    // Values set in the model beforehand show what 2.00 leaves alone: the existing payment and
    // indPres survive, and the pag in the text is not read.
    auto nfe = std::make_unique<TNFe>();
    nfe->pag.New().vPag = C("1");
    nfe->Ide.indPres = pcInternet;
    nfe = Ler(Documento(ide + "<pag><detPag><tPag>03</tPag></detPag></pag>", "2.00"), std::move(nfe));
    EXPECT_EQ(nfe->Ide.dEmi, DH(2010, 3, 4));
    EXPECT_EQ(nfe->Ide.dSaiEnt, DH(2010, 3, 5));
    EXPECT_EQ(nfe->Ide.hSaiEnt, EncodeTime(7, 8, 9));
    EXPECT_EQ(nfe->Ide.idDest, doInterna);
    EXPECT_EQ(nfe->Ide.indFinal, cfNao);
    EXPECT_EQ(nfe->Ide.indPres, pcInternet);
    // indIEDest is not read from the text. With a dest present it gets the same value as a 4.00
    // dest holding only a CPF.
    EXPECT_EQ(nfe->Dest.indIEDest, inContribuinte);
    EXPECT_EQ(nfe->Dest.idEstrangeiro, "");
    EXPECT_EQ(nfe->Dest.IM, "");
    ASSERT_EQ(nfe->pag.Count(), 1);
    EXPECT_EQ(nfe->pag[0].vPag, C("1"));
}

// ---- conversion errors

TEST(NFeXmlReaderConversao, UnparseableDatesAndTimesNameTheField) {
    struct Caso {
        std::string corpo;
        const char* versao;
        const char* campo;
    };
    // A date that cannot be parsed, a missing competApur inside gCredPresIBSZFM, a bad or absent
    // dia attribute and the value 1e30 in vProd all raise EConvertError naming the field.
    const Caso casos[] = {
        {"<ide><dhEmi>2024-13-45T10:00:00-03:00</dhEmi></ide>", "4.00", "dhEmi"},
        {"<ide><hSaiEnt>xx:10:00</hSaiEnt></ide>", "2.00", "hSaiEnt"},
        {"<cobr><dup><dVenc>10/05/2024x</dVenc></dup></cobr>", "4.00", "dVenc"},
        {Det("<rastro><dFab>ontem</dFab></rastro>"), "4.00", "dFab"},
        {Det("", "<IBSCBS><CST>000</CST><gAjusteCompet><competApur>2026</competApur></gAjusteCompet></IBSCBS>"), "4.00",
         "competApur"},
        {Det("", "<IBSCBS><gCredPresIBSZFM><vCredPresIBSZFM>1</vCredPresIBSZFM></gCredPresIBSZFM></IBSCBS>"), "4.00",
         "competApur"},
        {"<cana><forDia dia=\"1a\"><qtde>1</qtde></forDia></cana>", "4.00", "dia"},
        {"<cana><forDia><qtde>1</qtde></forDia></cana>", "4.00", "dia"},
        {Det("<vProd>1e30</vProd>"), "4.00", "vProd"},
    };
    for (const Caso& c : casos) {
        // The test only checks that the field name appears somewhere in the message.
        std::string msg = Erro<EConvertError>(Documento(c.corpo, c.versao));
        EXPECT_NE(msg.find(c.campo), std::string::npos) << c.corpo << " -> " << msg;
    }
}

TEST(NFeXmlReaderConversao, StrictCodesEndTheReadingWithTheConverterMessage) {
    struct Caso {
        std::string corpo;
        const char* mensagem;
    };
    // A code outside its converter's table raises EFiscException. The converter's message names
    // the enum type and the rejected text, for example indPag 7 in ide or 5 in detPag.
    const Caso casos[] = {
        {"<ide><indPag>7</indPag></ide>", "Valor string inválido para TIndicadorPagamento: 7"},
        {"<pag><detPag><indPag>5</indPag></detPag></pag>", "Valor string inválido para TIndicadorPagamento: 5"},
        {Det("<tpCredPresIBSZFM>9</tpCredPresIBSZFM>"), "Valor string inválido para TTpCredPresIBSZFM: 9"},
        {Det("", "<IBSCBS><CST>999</CST></IBSCBS>"), "Valor string inválido para TCSTIBSCBS: 999"},
        {Det("", "<IS><CSTIS>700</CSTIS></IS>"), "Valor string inválido para TCSTIS: 700"},
        {"<agropecuario><guiaTransito><tpGuia>9</tpGuia></guiaTransito></agropecuario>",
         "Valor string inválido para TtpGuia: 9"},
        {"<ide><gCompraGov><tpEnteGov>0</tpEnteGov></gCompraGov></ide>", "Valor string inválido para TtpEnteGov: 0"},
    };
    // The whole message is compared exactly, so any change to the converter's wording breaks these
    // cases.
    for (const Caso& c : casos) EXPECT_EQ(Erro<EFiscException>(Documento(c.corpo)), c.mensagem) << c.corpo;
}

// ---- identification, parties and places

TEST(NFeXmlReaderIde, NumericCodeAndDefaultsOfTheParties) {
    // An all-zero cNF and an absent cNF both read as -2. Leading zeros are dropped otherwise, so
    // 00012345 gives 12345.
    for (auto [cNF, esperado] :
         {std::pair{"<cNF>00000000</cNF>", -2}, std::pair{"", -2}, std::pair{"<cNF>00012345</cNF>", 12345}})
        EXPECT_EQ(Ler(Documento("<ide>" + std::string(cNF) + "</ide>"))->Ide.cNF, esperado) << cNF;

    // A blank CNPJ counts as absent, so the CPF fills CNPJCPF. enderEmit without a country
    // defaults to 1058 and BRASIL, while entrega gets no such default.
    auto nfe =
        Ler(Documento("<ide/><emit><CNPJ> </CNPJ><CPF>123</CPF><enderEmit><xLgr>A</xLgr></enderEmit></emit>"
                      "<entrega><CNPJ>9</CNPJ></entrega>"));
    EXPECT_EQ(nfe->Ide.indPag, ipNenhum);
    EXPECT_EQ(nfe->Emit.CNPJCPF, "123");
    EXPECT_EQ(nfe->Emit.CRT, crtRegimeNormal);
    EXPECT_EQ(nfe->Emit.EnderEmit.cPais, 1058);
    EXPECT_EQ(nfe->Emit.EnderEmit.xPais, "BRASIL");
    EXPECT_EQ(nfe->Dest.indIEDest, inNaoContribuinte);  // no dest
    EXPECT_EQ(nfe->Entrega.cPais, 0);
    EXPECT_EQ(nfe->Entrega.xPais, "");

    // A dest holding only a CPF reads indIEDest as inContribuinte, where no dest at all gave
    // inNaoContribuinte.
    nfe = Ler(Documento("<dest><CPF>12345678909</CPF></dest>"));
    EXPECT_EQ(nfe->Dest.indIEDest, inContribuinte);
}

TEST(NFeXmlReaderIde, ListsAreAppendedAndAdvanceKeysKeptAsWritten) {
    // The autXML entry set beforehand shows that the list is appended to, not replaced. refNFe
    // inside gPagAntecipado keeps its surrounding spaces.
    auto nfe = std::make_unique<TNFe>();
    nfe->autXML.New().CNPJCPF = "antes";
    nfe = Ler(Documento("<ide><NFref><refNFe>1</refNFe></NFref><gPagAntecipado><refNFe> 3524 </refNFe>"
                        "</gPagAntecipado></ide><autXML><CPF>1</CPF></autXML>"
                        "<agropecuario><defensivo><nReceituario>R1</nReceituario><CPFRespTec>1</CPFRespTec>"
                        "</defensivo><defensivo><nReceituario>R2</nReceituario></defensivo>"
                        "<guiaTransito><tpGuia>1</tpGuia></guiaTransito></agropecuario>"),
              std::move(nfe));
    ASSERT_EQ(nfe->autXML.Count(), 2);
    EXPECT_EQ(nfe->autXML[1].CNPJCPF, "1");
    ASSERT_EQ(nfe->Ide.gPagAntecipado.Count(), 1);
    EXPECT_EQ(nfe->Ide.gPagAntecipado[0].refNFe, " 3524 ");
    ASSERT_EQ(nfe->agropecuario.defensivo.Count(), 2);
    EXPECT_EQ(nfe->agropecuario.defensivo[1].nReceituario, "R2");
    // tpGuia 1 reads as tpgGTA, and an absent nGuia reads as "0", not "".
    EXPECT_EQ(nfe->agropecuario.guiaTransito.tpGuia, tpgGTA);
    EXPECT_EQ(nfe->agropecuario.guiaTransito.nGuia, "0");
}

// ---- items and products

TEST(NFeXmlReaderItens, ItemsAreNumberedInDocumentOrderAndObservationsKeepTheirAttribute) {
    // The nItem attributes 5, 9 and 2 are ignored; items get 1, 2 and 3 in document order. An
    // empty det still makes an item. xCampo keeps its spaces while xTexto is trimmed.
    auto nfe = Ler(Documento(
        "<det nItem=\"5\"><prod><cProd>A</cProd></prod><obsItem><obsCont xCampo=\" Campo \"><xTexto> T </xTexto>"
        "</obsCont></obsItem></det><det nItem=\"9\"/><det nItem=\"2\"><prod><indTot>1</indTot></prod>"
        "<obsItem><obsCont><xTexto>sem campo</xTexto></obsCont></obsItem></det>"));
    ASSERT_EQ(nfe->Det.Count(), 3);
    EXPECT_EQ(nfe->Det[0].Prod.nItem, 1);
    EXPECT_EQ(nfe->Det[1].Prod.nItem, 2);
    EXPECT_EQ(nfe->Det[1].Prod.cProd, "");
    EXPECT_EQ(nfe->Det[2].Prod.nItem, 3);
    EXPECT_EQ(nfe->Det[0].obsCont.xCampo, " Campo ");
    EXPECT_EQ(nfe->Det[0].obsCont.xTexto, "T");
    EXPECT_EQ(nfe->Det[2].obsCont.xCampo, "");
    EXPECT_EQ(nfe->Det[2].obsCont.xTexto, "sem campo");
    // A prod without indTot gives itNaoSomaTotalNFe, and indTot 1 gives itSomaTotalNFe.
    EXPECT_EQ(nfe->Det[0].Prod.IndTot, itNaoSomaTotalNFe);
    EXPECT_EQ(nfe->Det[2].Prod.IndTot, itSomaTotalNFe);
}

TEST(NFeXmlReaderItens, ProductSubGroupsOfOlderLayoutsAndFuelDestinations) {
    // The older element names CM3 and CMKG do not fill Cilin or CMT. vICMSSTCons written with a
    // comma reads as 1.5, and UFCons is read both at comb level and inside ICMSCons.
    auto nfe =
        Ler(Documento(Det("<DI><tpViaTransp>07</tpViaTransp><tpIntermedio>9</tpIntermedio></DI>"
                          "<veicProd><CM3>1600</CM3><CMKG>900</CMKG><tpOp>7</tpOp></veicProd>"
                          "<comb><pMixGN>0.5</pMixGN><UFCons>SP</UFCons><ICMSCons><UFCons>RJ</UFCons>"
                          "<vICMSSTCons>1,5</vICMSSTCons></ICMSCons><ICMSComb><vICMS>2</vICMS></ICMSComb>"
                          "<ICMSInter><vICMSSTDest>3</vICMSSTDest></ICMSInter></comb>")));
    const TProd& p = nfe->Det[0].Prod;
    EXPECT_EQ(p.DI[0].tpViaTransp, tvRodoviaria);
    EXPECT_EQ(p.DI[0].tpIntermedio, tiContaPropria);
    EXPECT_EQ(p.veicProd.Cilin, "");
    EXPECT_EQ(p.veicProd.CMT, "");
    EXPECT_EQ(p.veicProd.tpOP, toVendaConcessionaria);
    EXPECT_EQ(p.comb.pMixGN, C("0.5"));
    EXPECT_EQ(p.comb.UFcons, "SP");
    EXPECT_EQ(p.comb.ICMSCons.UFcons, "RJ");
    EXPECT_EQ(p.comb.ICMSCons.vICMSSTCons, C("1.5"));
    EXPECT_EQ(p.comb.ICMS.vICMS, C("2"));
    EXPECT_EQ(p.comb.ICMSInter.vICMSSTDest, C("3"));
}

// ---- taxes

TEST(NFeXmlReaderImpostos, AnIcmsGroupAssignsEveryPropertyAndTheGroupAdjustsTheSituation) {
    // ICMS00 sets every ICMS property. Those the group lacks become 255 or zero, and CSOSN becomes
    // csosnVazio. motRedAdRem in the text is not read by this group, so the item's default
    // remains.
    std::string icms00 =
        "<ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>10.00</vBC>"
        "<pICMS>18.00</pICMS><vICMS>1.80</vICMS><motRedAdRem>9</motRedAdRem></ICMS00></ICMS>";
    auto nfe = Ler(Documento(Det("", icms00) +
                             Det("", "<ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>") +
                             Det("", "<ICMS><ICMSST><CST>41</CST></ICMSST></ICMS>") +
                             Det("", "<ICMS><ICMSPart><CST>90</CST></ICMSPart></ICMS>") +
                             Det("", "<ICMS><ICMS60><CST>60</CST></ICMS60></ICMS>") +
                             Det("", "<ICMS><ICMS40><CST>40</CST><indDeduzDeson>2</indDeduzDeson></ICMS40></ICMS>")));
    const TICMS& i = nfe->Det[0].Imposto.ICMS;
    EXPECT_EQ(i.orig, oeNacional);
    EXPECT_EQ(i.CST, cst00);
    EXPECT_EQ(i.CSOSN, csosnVazio);
    EXPECT_EQ(i.modBC, dbiValorOperacao);
    EXPECT_EQ(i.vBC, C("10"));
    EXPECT_EQ(i.vICMS, C("1.80"));
    EXPECT_EQ(static_cast<int>(i.modBCST), 255);
    EXPECT_EQ(static_cast<int>(i.motDesICMS), 255);
    EXPECT_EQ(i.motRedAdRem, motTranspColetivo);  // no reduction: the item's default stays
    EXPECT_EQ(i.vICMSST, Currency());
    // ICMSSN102 clears the CST to cstVazio and modBC to dbiNenhum. The ICMSST and ICMSPart groups
    // turn CST 41 and 90 into their own situation values.
    const TICMS& sn = nfe->Det[1].Imposto.ICMS;
    EXPECT_EQ(sn.CST, cstVazio);
    EXPECT_EQ(sn.CSOSN, csosn102);
    EXPECT_EQ(sn.modBC, dbiNenhum);
    EXPECT_EQ(nfe->Det[2].Imposto.ICMS.CST, cstRep41);
    EXPECT_EQ(nfe->Det[3].Imposto.ICMS.CST, cstPart90);
    EXPECT_EQ(nfe->Det[4].Imposto.ICMS.CST, cst60);
    EXPECT_EQ(nfe->Det[5].Imposto.ICMS.indDeduzDeson, tieNenhum);
    // In ICMS40, indDeduzDeson 2 reads as tieNenhum, and the absent orig becomes oeVazio.
    EXPECT_EQ(nfe->Det[5].Imposto.ICMS.orig, oeVazio);
}

TEST(NFeXmlReaderImpostos, OtherTaxGroupsAndTheirDefaults) {
    // IPI has neither IPITrib nor IPINT, so its CST comes from tpNF: 1 gives ipi03 and 0 gives
    // ipi53, as the last line checks. COFINS and IS are absent and keep their defaults.
    std::string impostos =
        "<IPI><cEnq>999</cEnq></IPI><PIS><PISNT><CST>07</CST></PISNT></PIS>"
        "<ISSQN><vBC>1</vBC></ISSQN><IBSCBS><CST>000</CST><gIBSCBS><vBC>5</vBC><vIBS>1</vIBS>"
        "</gIBSCBS></IBSCBS>";
    auto nfe = Ler(Documento("<ide><tpNF>1</tpNF></ide>" + Det("", impostos)));
    const TImposto& i = nfe->Det[0].Imposto;
    EXPECT_EQ(i.IPI.CST, ipi03);  // no IPITrib or IPINT: by the operation type
    EXPECT_EQ(i.PIS.CST, pis07);
    EXPECT_EQ(i.PIS.vBC, Currency());
    EXPECT_EQ(i.COFINS.CST, cof01);  // absent: the item's default
    // An ISSQN group with only vBC gets indIncentivo iiSim and indISS iiExigivel.
    EXPECT_EQ(i.ISSQN.indIncentivo, iiSim);
    EXPECT_EQ(i.ISSQN.indISS, iiExigivel);
    EXPECT_EQ(i.IBSCBS.indDoacao, tieNenhum);
    EXPECT_DOUBLE_EQ(i.IBSCBS.gIBSCBS.vBC, 5);
    EXPECT_DOUBLE_EQ(i.IBSCBS.gIBSCBS.vIBS, 1);
    EXPECT_EQ(i.ISel.CSTIS, cstisNenhum);
    EXPECT_EQ(Ler(Documento("<ide><tpNF>0</tpNF></ide>" + Det("", impostos)))->Det[0].Imposto.IPI.CST, ipi53);
}

// ---- totals, transport, billing, payment and closing groups

TEST(NFeXmlReaderTotais, AbsentGroupsLeaveTheModelAndPresentOnesReplaceTheirLists) {
    // The model is filled first so the test can tell which lists the text left alone and which it
    // replaced.
    auto nfe = std::make_unique<TNFe>();
    nfe->Total.ICMSTot.vNF = C("99");
    nfe->Cobr.Fat.nFat = "F1";
    nfe->Cobr.Dup.New().nDup = "velha";
    nfe->InfAdic.obsCont.New().xTexto = "velha";
    nfe->pag.New().vPag = C("1");
    nfe->Total.IBSCBSTot.gIBS.gIBSUFTot.vIBSUF = 4;
    nfe = Ler(Documento("<total><ISSQNtot><vServ>1</vServ></ISSQNtot><IBSCBSTot><gCBS><vCBS>2</vCBS></gCBS>"
                        "</IBSCBSTot><vNFTot>12.34</vNFTot></total>"
                        "<cobr><dup><nDup>1</nDup></dup><dup><nDup>2</nDup></dup><dup><nDup>3</nDup></dup></cobr>"
                        "<infAdic><obsCont xCampo=\" Campo \"><xTexto>T</xTexto></obsCont><obsCont/></infAdic>"),
              std::move(nfe));
    // ICMSTot is absent, so vNF stays 99. IBSCBSTot is present but lacks gIBS, so vIBSUF stays 4.
    // ISSQNtot lacks cRegTrib, so it reads RTISSNenhum.
    EXPECT_EQ(nfe->Total.ICMSTot.vNF, C("99"));
    EXPECT_EQ(nfe->Total.ISSQNtot.cRegTrib, RTISSNenhum);
    EXPECT_DOUBLE_EQ(nfe->Total.IBSCBSTot.gIBS.gIBSUFTot.vIBSUF, 4);
    EXPECT_DOUBLE_EQ(nfe->Total.IBSCBSTot.gCBS.vCBS, 2);
    EXPECT_DOUBLE_EQ(nfe->Total.vNFTot, 12.34);
    // Fat is absent and nFat survives. The three dup entries replace the old one, and the two
    // obsCont entries replace the old text.
    EXPECT_EQ(nfe->Cobr.Fat.nFat, "F1");
    ASSERT_EQ(nfe->Cobr.Dup.Count(), 3);
    EXPECT_EQ(nfe->Cobr.Dup[2].nDup, "3");
    ASSERT_EQ(nfe->InfAdic.obsCont.Count(), 2);
    EXPECT_EQ(nfe->InfAdic.obsCont[0].xCampo, " Campo ");
    EXPECT_EQ(nfe->InfAdic.obsCont[1].xCampo, "");
    EXPECT_EQ(nfe->pag.Count(), 0);  // version 4.00 without pag: emptied
}

TEST(NFeXmlReaderTotais, PaymentsWithAndWithoutCard) {
    // vTroco sits on the pag list itself. Each detPag is one entry, and card fields are read only
    // where a card element exists.
    auto nfe =
        Ler(Documento("<pag><vTroco>5.00</vTroco><detPag><tPag>01</tPag><vPag>50.00</vPag></detPag>"
                      "<detPag><tPag>03</tPag><vPag>20</vPag><card><tBand>02</tBand><cAut>X9</cAut></card>"
                      "</detPag><detPag><tPag>99</tPag><xPag>Pix manual</xPag><card><tBand>77</tBand></card>"
                      "</detPag></pag>"));
    ASSERT_EQ(nfe->pag.Count(), 3);
    EXPECT_EQ(nfe->pag.vTroco, C("5"));
    // Without a card, tBand is bcNenhuma and tpIntegra is tiNaoInformado.
    EXPECT_EQ(nfe->pag[0].tBand, bcNenhuma);
    EXPECT_EQ(nfe->pag[0].tpIntegra, tiNaoInformado);
    EXPECT_EQ(nfe->pag[1].tPag, fpCartaoCredito);
    EXPECT_EQ(nfe->pag[1].tBand, bcMasterCard);
    EXPECT_EQ(nfe->pag[1].cAut, "X9");
    EXPECT_EQ(nfe->pag[2].tPag, fpOutro);
    EXPECT_EQ(nfe->pag[2].xPag, "Pix manual");
    EXPECT_EQ(nfe->pag[2].tBand, bcVisa);  // unknown brand: the table's first
}

TEST(NFeXmlReaderReforma, IbsCbsGroupsReadOnlyWhenPresent) {
    // Only the groups present are filled: gIBSUF is absent, so pIBSUF stays 0, and gTribRegular is
    // absent, so CSTReg stays cstNenhum.
    auto nfe = Ler(Documento(Det("",
                                 "<IBSCBS><CST>000</CST><gIBSCBS><vBC>5</vBC><gCBS><pCBS>0.9</pCBS>"
                                 "</gCBS></gIBSCBS><gAjusteCompet><competApur>2026-03</competApur>"
                                 "</gAjusteCompet></IBSCBS><IS><CSTIS>000</CSTIS></IS>")));
    const TIBSCBS& b = nfe->Det[0].Imposto.IBSCBS;
    EXPECT_EQ(b.CST, cst000);
    EXPECT_DOUBLE_EQ(b.gIBSCBS.gIBSUF.pIBSUF, 0);
    EXPECT_DOUBLE_EQ(b.gIBSCBS.gCBS.pCBS, 0.9);
    // A competApur of "2026-03" reads as the first day of that month.
    EXPECT_EQ(b.gAjusteCompet.competApur, DH(2026, 3, 1));
    EXPECT_EQ(b.gIBSCBS.gTribRegular.CSTReg, cstNenhum);
    EXPECT_EQ(nfe->Det[0].Imposto.ISel.CSTIS, cstis000);
}

}  // namespace
