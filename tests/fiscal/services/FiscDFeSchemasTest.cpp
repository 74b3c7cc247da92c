/*
 * Tests how TSchemasDFe finds the schema file for a service, plus the free helpers that read,
 * format and parse versions and map service names to schema names. The search returns the file's
 * full path and writes the version it settled on back into the caller's version argument. Each
 * fixture test gets its own temporary folder, made in SetUp and removed in TearDown. Criar puts a
 * minimal schema file in that folder, and Achar searches only there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/services/FiscDFeSchemas.h"

namespace fs = std::filesystem;

namespace {

class SchemasFixture : public ::testing::Test {
protected:
    void SetUp() override {
        pasta_ = fs::temp_directory_path() / ("schemas_" + std::to_string(::getpid()));
        fs::create_directories(pasta_);
    }
    void TearDown() override { fs::remove_all(pasta_); }
    void Criar(const std::string& nome) { std::ofstream(pasta_ / nome) << "<xs:schema/>"; }
    std::string Achar(const std::string& nome, double& v) { return schemas_.AcharArquivoSchema(nome, v, pasta_.string()); }

    fs::path pasta_;
    TSchemasDFe schemas_;
};

}  // namespace

TEST_F(SchemasFixture, ExactOrClosestLowerVersion) {
    Criar("consStatServ_v4.00.xsd");
    struct Caso {
        double pedida;
        bool acha;
        double obtida;
    };
    // Each case sets a requested version. 4.00 is found exactly, and 4.10 falls back to the
    // nearest lower file, 4.00. 3.10 has nothing at or below it, so the path is empty and v
    // becomes 0.
    for (Caso c : {Caso{4.00, true, 4.00}, Caso{4.10, true, 4.00}, Caso{3.10, false, 0}}) {
        double v = c.pedida;
        const std::string arquivo = Achar("consStatServ", v);
        EXPECT_EQ(!arquivo.empty(), c.acha) << c.pedida;
        EXPECT_DOUBLE_EQ(v, c.obtida) << c.pedida;
        if (c.acha) {
            EXPECT_EQ(arquivo, (pasta_ / "consStatServ_v4.00.xsd").string());
        }
    }
    double v = 4.00;
    EXPECT_EQ(Achar("", v), "");
    EXPECT_DOUBLE_EQ(v, 4.00);  // an empty name touches nothing
}

TEST_F(SchemasFixture, LetterCaseOfTheServiceNamesDoesNotMatter) {
    // The authority's package spells the files its own way.
    Criar("nfe_v4.00.xsd");
    Criar("envCCe_v1.00.xsd");
    double v = 4.00;
    EXPECT_EQ(Achar("Nfe", v), (pasta_ / "nfe_v4.00.xsd").string());
    v = 4.00;
    EXPECT_EQ(Achar("EnvCCe", v), (pasta_ / "envCCe_v1.00.xsd").string());
    // Only the v1.00 file exists, so the requested 4.00 falls back to 1.00.
    EXPECT_DOUBLE_EQ(v, 1.00);
}

TEST_F(SchemasFixture, EmptyOrMissingFolder) {
    double v = 4.00;
    try {
        Achar("Nfe", v);
        FAIL();
    } catch (const EFiscDFeException& e) {
        // An empty folder throws, and the message puts a CRLF between the text and the folder
        // path.
        EXPECT_EQ(std::string(e.what()), "Nenhum arquivo de Schema encontrado na pasta: \r\n" + pasta_.string());
    }
    TSchemasDFe outro;
    // A folder that does not exist throws the same exception type.
    EXPECT_THROW(outro.AcharArquivoSchema("Nfe", v, (pasta_ / "nao-existe").string()), EFiscDFeException);
}

TEST(FiscDFeSchemas, NamesAndVersions) {
    EXPECT_EQ(ExtrairVersaoArqSchema("consStatServ_v4.00.xsd"), "4.00");
    EXPECT_EQ(ExtrairVersaoArqSchema("xmldsig.xsd"), "");
    EXPECT_EQ(FormatarVersao(4), "4.00");
    EXPECT_EQ(FormatarVersao(0), "");
    EXPECT_DOUBLE_EQ(StrToVersao("3.10"), 3.10);
    EXPECT_DOUBLE_EQ(StrToVersao("x"), 0);
    EXPECT_EQ(NomeServicoToNomeSchema("NfeStatusServico"), "consStatServ");
    EXPECT_EQ(NomeServicoToNomeSchema("NfeAutorizacao"), "Nfe");
    EXPECT_EQ(NomeServicoToNomeSchema("RecepcaoEvento"), "envEvento");
    // A service with no schema, such as URL-QRCode, maps to an empty name.
    EXPECT_EQ(NomeServicoToNomeSchema("URL-QRCode"), "");
}
