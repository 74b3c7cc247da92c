// The round trip: every whole document of the fixtures written by the writer,
// read back by the reader into a fresh model and written again gives the same
// bytes; unsigned, signed with the QR-code block, and authorised (nfeProc).
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "fiscal/model/FiscNFe.Classes.h"
#include "fiscal/nfe/FiscNFe.XmlReader.h"
#include "fiscal/nfe/FiscNFe.XmlWriter.h"
#include "tests/fiscal/nfe/NFeXmlReaderTestUtil.h"
#include "tests/support/fiscal/NFeFixtures.h"
#include "tests/support/fiscal/NFeValidacao.h"

namespace {

std::string Escrever(TNFe& nfe) {
    TNFeXmlWriter writer(nfe);
    writer.GerarXml();
    return writer.Document().Xml();
}

// The text read into a fresh model and written again.
std::string Reescrever(const std::string& xml) {
    TNFe lida;
    TNFeXmlReader leitor(&lida);
    leitor.Arquivo = xml;
    leitor.LerXml();
    return Escrever(lida);
}

class NFeIdaEVolta : public ::testing::TestWithParam<nfefixtures::TDocumento> {
protected:
    static TValidadorNFe& Validador() {
        static TValidadorNFe v;
        return v;
    }
};

TEST_P(NFeIdaEVolta, WrittenReadAndWrittenAgainGivesTheSameBytes) {
    TNFe nfe;
    GetParam().preencher(nfe);
    const std::string primeira = Escrever(nfe);
    ASSERT_NE(primeira.find("</det><total>"), std::string::npos);
    EXPECT_EQ(Reescrever(primeira), primeira);
}

TEST_P(NFeIdaEVolta, SignedWithQrCodeAndAuthorisedGivesTheSameBytes) {
    TNFe nfe;
    GetParam().preencher(nfe);
    TValidadorNFe::LerAssinatura(Validador().Assinar(Escrever(nfe)), nfe.signature);
    if (nfe.Ide.modelo == 65) nfefixtures::PreencherQrCode(nfe);
    const std::string assinado = Escrever(nfe);
    ASSERT_NE(assinado.find("<SignatureValue>"), std::string::npos);
    EXPECT_EQ(Reescrever(assinado), assinado);

    TProcNFe& p = nfe.procNFe;
    p.tpAmb = taHomologacao;
    p.verAplic = "SP_NFE_PL_009_V4";
    p.chNFe = nfe.infNFe.ID.substr(3);
    p.dhRecbto = EncodeDateTime(2026, 5, 10, 12, 30, 5);
    p.nProt = "135260000012345";
    p.digVal = nfe.signature.DigestValue;
    p.cStat = 100;
    p.xMotivo = "Autorizado o uso da NF-e";
    const std::string autorizado = Escrever(nfe);
    ASSERT_NE(autorizado.find("<protNFe"), std::string::npos);
    EXPECT_EQ(Reescrever(autorizado), autorizado);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, NFeIdaEVolta, ::testing::ValuesIn(nfefixtures::kDocumentos),
                         [](const auto& info) { return std::string(info.param.nome); });

// The hand-written documents carry groups the fixtures lack (every product
// sub-group and tax family, the reform's groups): read and written, every
// group is still there, and the text reads and writes again to the same bytes.
TEST(NFeIdaEVoltaManuscritos, HandWrittenDocumentsKeepTheirGroupsAndReachAFixedPoint) {
    const std::pair<const char*, std::vector<std::string>> documentos[] = {
        {"nfce_proc.xml", {"<ICMSSN500>", "<card>", "<vTroco>", "<infRespTec>"}},
        {"nfe_completo.xml",
         {"<refNF>", "<refNFP>", "<refECF>", "<retirada>", "<entrega>", "<autXML>", "<NVE>", "<gCred>", "<DI>",
          "<adi>", "<detExport>", "<rastro>", "<med>", "<veicProd>", "<arma>", "<comb>", "<encerrante>",
          "<origComb>", "<ICMS10>", "<ICMS15>", "<ICMS20>", "<ICMSPart>", "<ICMSST>", "<IPITrib>", "<IPINT>",
          "<II>", "<PISST>", "<COFINSST>", "<PISQtde>", "<COFINSOutr>", "<ISSQN>", "<ICMSUFDest>",
          "<impostoDevol>", "<obsItem>", "<DFeReferenciado>", "<ISSQNtot>", "<retTrib>", "<retTransp>",
          "<reboque>", "<lacres>", "<cobr>", "<infIntermed>", "<procRef>", "<exporta>", "<compra>", "<forDia dia=\"15\">",
          "<guiaTransito>"}},
        {"nfe_ibscbs.xml",
         {"<gCompraGov>", "<gPagAntecipado>", "<gIBSCBS>", "<gDif>", "<gDevTrib>", "<gRed>", "<gTribRegular>",
          "<gTribCompraGov>", "<gEstornoCred>", "<gCredPresOper>", "<gIBSCBSMono>", "<gMonoDif>",
          "<gCredPresIBSZFM>", "<gTransfCred>", "<gAjusteCompet>", "<IBSCBSTot>", "<vNFTot>", "<vItem>"}},
    };
    for (const auto& [arquivo, grupos] : documentos) {
        const std::string escrito = Reescrever(leitor_nfe::Dado(arquivo));
        for (const std::string& grupo : grupos) EXPECT_NE(escrito.find(grupo), std::string::npos) << arquivo << grupo;
        EXPECT_EQ(Reescrever(escrito), escrito) << arquivo;
    }
}

} // namespace
