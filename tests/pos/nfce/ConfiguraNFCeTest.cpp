// The settings row applied to the fiscal component and its receipt.
#include <gtest/gtest.h>

#include "fiscal/services/FiscNFe.h"
#include "pos/nfce/uConfiguraNFCe.h"
#include "tests/pos/nfce/NFCeFixture.h"

namespace {

class ConfiguraNFCeTest : public NFCeFixture {
protected:
    // Writes the given assignments into configuracao, closes qConfig, then applies the row with
    // ConfiguraNFCe, failing the test with its error text when that returns false.
    void Configura(const std::string& valores) {
        Grava("update configuracao set " + valores);
        DM->qConfig.Close();
        std::string erro;
        ASSERT_TRUE(ConfiguraNFCe(erro)) << erro;
    }
    TConfiguracoesNFe& Conf() { return DM->NFCe.Configuracoes(); }
};

TEST_F(ConfiguraNFCeTest, EnvironmentFromTheRow) {
    struct {
        const char* valor;
        TFiscTipoAmbiente ambiente;
    } casos[] = {{"2", taHomologacao}, {"1", taProducao}, {"0", taProducao}, {"3", taProducao}, {"null", taProducao}};
    for (const auto& c : casos) {
        Configura(std::string("ws_ambiente = ") + c.valor);
        EXPECT_EQ(Conf().WebServices().Ambiente, c.ambiente) << c.valor;
    }
}

// Only the 27 abbreviations count: anything else keeps the state before.
TEST_F(ConfiguraNFCeTest, AnUnknownStateKeepsThePreviousOne) {
    // AP is the state already set before any Configura call in this test.
    EXPECT_EQ(Conf().WebServices().UF(), "AP");
    // The check is case-sensitive, so lowercase 'sp' is rejected and AP stays.
    Configura("ws_uf = 'sp'");
    EXPECT_EQ(Conf().WebServices().UF(), "AP");
    Configura("ws_uf = 'SP'");
    EXPECT_EQ(Conf().WebServices().UF(), "SP");
    // UFCodigo follows the accepted abbreviation.
    EXPECT_EQ(Conf().WebServices().UFCodigo(), 35);
    Configura("ws_uf = 'XX'");
    EXPECT_EQ(Conf().WebServices().UF(), "SP");
}

TEST_F(ConfiguraNFCeTest, FlagsAreOnOnlyWithCapitalS) {
    // Lowercase 's' counts as off, like 'N'; wsssl = 6 maps to LT_TLSv1_3.
    Configura("geral_atuxml = 's', arq_salvar = 'S', arq_pastamensal = 'N', arq_separarcnpj = 'S', wsssl = 6");
    EXPECT_FALSE(Conf().Geral().AtualizarXMLCancelado);
    EXPECT_TRUE(Conf().Arquivos().Salvar);
    EXPECT_FALSE(Conf().Arquivos().SepararPorMes());
    EXPECT_TRUE(Conf().Arquivos().SepararPorCNPJ);
    EXPECT_EQ(Conf().WebServices().SSLType(), LT_TLSv1_3);
}

TEST_F(ConfiguraNFCeTest, FoldersCopiesAndThePdfFolder) {
    Configura("arq_dirnfe = 'C:\\PDV\\NFCe', arq_direvento = 'C:\\PDV\\Eventos', danfe_copias = 2, "
              "geral_dirschemas = '/opt/pdv/Schemas', cert_serie = '0A1B', geral_idtoken = '000001'");
    // Backslashes in stored folders come back as forward slashes.
    EXPECT_EQ(Conf().Arquivos().PathNFe, "C:/PDV/NFCe");
    EXPECT_EQ(Conf().Arquivos().PathEvento, "C:/PDV/Eventos");
    // PathSalvar is the event folder with a trailing slash, not the NFe folder.
    EXPECT_EQ(Conf().Arquivos().PathSalvar(), "C:/PDV/Eventos/");
    EXPECT_EQ(Conf().Arquivos().PathSchemas(), "/opt/pdv/Schemas/");
    EXPECT_EQ(Conf().Geral().IdCSC(), "000001");
    // The PDF folder is the NFe folder plus PDF/, so an empty NFe folder later yields /PDF/.
    EXPECT_EQ(DM->DANFCe.PathPDF(), "C:/PDV/NFCe/PDF/");
    EXPECT_EQ(DM->DANFCe.NumCopias(), 2);
    Configura("arq_dirnfe = '', danfe_copias = -1");
    EXPECT_EQ(DM->DANFCe.PathPDF(), "/PDF/");
    EXPECT_EQ(DM->DANFCe.NumCopias(), 2);  // a negative number keeps the copies
}

} // namespace
