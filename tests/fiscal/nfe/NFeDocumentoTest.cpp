// Whole documents built through the model, written, signed by xmlsec1 from our
// signature template, validated against the official schema and verified;
// then written a second time with the signature values and the QR code, as
// the document list does after signing, and checked again.
#include <gtest/gtest.h>

#include <functional>

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/model/FiscNFe.Classes.h"
#include "fiscal/nfe/FiscNFe.XmlWriter.h"
#include "tests/support/fiscal/NFeFixtures.h"
#include "tests/support/fiscal/NFeValidacao.h"

namespace {

struct TDocumento {
    const char* nome;
    std::function<void(TNFe&)> preencher;
};

const TDocumento kDocumentos[] = {
    {"NFCeDinheiro", nfefixtures::NFCeDinheiro},
    {"NFCeCartaoEDinheiroComTroco", nfefixtures::NFCeCartaoEDinheiroComTroco},
    {"NFCeCSOSN102", nfefixtures::NFCeCSOSN102},
    {"NFCeCST00e60", nfefixtures::NFCeCST00e60},
    {"NFCeIBSCBS", nfefixtures::NFCeIBSCBS},
    {"NFe990Itens", [](TNFe& nfe) { nfefixtures::NFeItens(nfe, 990); }},
};

std::string Juntar(const std::vector<std::string>& linhas) {
    std::string r;
    for (const std::string& l : linhas) r += l + "\n";
    return r;
}

class NFeDocumento : public ::testing::TestWithParam<TDocumento> {
protected:
    static TValidadorNFe& Validador() {
        static TValidadorNFe v;
        return v;
    }
};

TEST_P(NFeDocumento, EscritoAssinadoValidoEVerificado) {
    TNFe nfe;
    GetParam().preencher(nfe);
    TNFeXmlWriter writer(nfe);
    writer.IdCSRT = 1;
    writer.CSRT = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
    writer.GerarXml();
    EXPECT_TRUE(writer.ListaDeAlertas.empty()) << Juntar(writer.ListaDeAlertas);
    const std::string primeira = writer.Document().Xml();
    const std::string assinado = Validador().Assinar(primeira);
    EXPECT_TRUE(Validador().ErrosEsquema(assinado).empty()) << Juntar(Validador().ErrosEsquema(assinado));
    EXPECT_TRUE(Validador().Verificar(assinado));

    TValidadorNFe::LerAssinatura(assinado, nfe.signature);
    if (nfe.Ide.modelo == 65) nfefixtures::PreencherQrCode(nfe);
    writer.GerarXml();
    const std::string segunda = writer.Document().Xml();
    EXPECT_EQ(ExtrairConteudoTag(segunda, "infNFe", true), ExtrairConteudoTag(primeira, "infNFe", true));
    EXPECT_TRUE(Validador().ErrosEsquema(segunda).empty()) << Juntar(Validador().ErrosEsquema(segunda));
    EXPECT_TRUE(Validador().Verificar(segunda));
    EXPECT_EQ(nfe.Ide.modelo == 65, segunda.find("<infNFeSupl>") != std::string::npos);
}

// The key written back and its check digit, against the fiscal base's routine.
TEST_P(NFeDocumento, ChaveComDigitoDaBase) {
    TNFe nfe;
    GetParam().preencher(nfe);
    TNFeXmlWriter writer(nfe);
    writer.GerarXml();
    const std::string chave = fiscstr::ApenasNumeros(nfe.infNFe.ID);
    ASSERT_EQ(chave.size(), 44u);
    EXPECT_EQ(nfe.infNFe.ID, "NFe" + chave);
    int digito = -1;
    ASSERT_TRUE(CalcularDigitoChave(chave.substr(0, 43), digito));
    EXPECT_EQ(nfe.Ide.cDV, digito);
    EXPECT_EQ(chave.back() - '0', digito);
    EXPECT_TRUE(ValidarChave(chave));
    EXPECT_EQ(writer.ObterNomeArquivo(), chave + "-nfe.xml");
}

// The same model written twice, by one writer or by two, gives the same bytes.
TEST_P(NFeDocumento, MesmosBytesACadaEscrita) {
    TNFe nfe;
    GetParam().preencher(nfe);
    TNFeXmlWriter writer(nfe);
    writer.GerarXml();
    const std::string primeira = writer.Document().Xml();
    writer.GerarXml();
    EXPECT_EQ(writer.Document().Xml(), primeira);
    TNFeXmlWriter outro(nfe);
    outro.GerarXml();
    EXPECT_EQ(outro.Document().Xml(), primeira);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, NFeDocumento, ::testing::ValuesIn(kDocumentos),
                         [](const auto& info) { return std::string(info.param.nome); });

} // namespace
