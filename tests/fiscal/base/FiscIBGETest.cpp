/*
 * Tests the city lookup against a small code;name file written to a per-process temporary folder.
 * The state comes from the code, since the file has no state column. The fixture writes the file
 * through Gravar and removes the folder afterwards. Each rewrite moves the file's modification
 * time forward, so the next lookup rereads the file instead of using the cached copy. Errors in
 * the file give empty results unless the caller asks for exceptions.
 */
#include "fiscal/base/FiscIBGE.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "fiscal/base/FiscDFeUtil.h"

namespace {

namespace fs = std::filesystem;

class FiscIBGETest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the folder name keeps parallel test runs apart.
        pasta_ = fs::temp_directory_path() / ("fisc_ibge_" + std::to_string(::getpid()));
        fs::create_directories(pasta_);
        // The sample mixes LF and CRLF endings and includes a blank line; the lookups below still
        // find the rows around them.
        Gravar("3550308;São Paulo\n"
               "3304557;Rio de Janeiro\r\n"
               "\n"
               "2611606;Recife\n"
               "5300108;Brasília\n"
               "3106200;Belo Horizonte\n"
               "1100205;Porto Velho\n");
    }
    void TearDown() override { fs::remove_all(pasta_); }

    void Gravar(const std::string& conteudo) {
        std::ofstream(pasta_ / "FiscIBGE.txt", std::ios::trunc) << conteudo;
        // A new modification time, so the cache sees the change at once.
        fs::last_write_time(pasta_ / "FiscIBGE.txt", fs::file_time_type::clock::now() + std::chrono::seconds(++versao_));
    }

    fs::path pasta_;
    // Grows by one per write, so each modification time lies a second later than the one before,
    // even when two writes fall within the same second.
    int versao_ = 0;
};

} // namespace

TEST_F(FiscIBGETest, NomePorCodigo) {
    const TMunicipioUF sp = ObterNomeMunicipio(3550308, pasta_.string());
    EXPECT_EQ(sp.UF, "SP");
    EXPECT_EQ(sp.Municipio, "São Paulo");
    EXPECT_EQ(ObterNomeMunicipio(3304557, pasta_.string()).Municipio, "Rio de Janeiro");
    EXPECT_EQ(ObterNomeMunicipio(5300108, pasta_.string()).UF, "DF");
    // Not in the file, or a code whose state part is invalid: empty.
    EXPECT_EQ(ObterNomeMunicipio(4314902, pasta_.string()).Municipio, "");
    // Even with the third argument set, which makes file errors throw, a code whose state part is
    // invalid gives an empty result.
    EXPECT_EQ(ObterNomeMunicipio(9912345, pasta_.string(), true).UF, "");
}

TEST_F(FiscIBGETest, CodigoPorNomeSemDiferencaDeCaixaOuAcento) {
    EXPECT_EQ(ObterCodigoMunicipio("SAO PAULO", "SP", pasta_.string()), 3550308);
    // Surrounding blanks, case and accents in the name are ignored.
    EXPECT_EQ(ObterCodigoMunicipio(" brasilia ", "DF", pasta_.string()), 5300108);
    EXPECT_EQ(ObterCodigoMunicipio("Rio de Janeiro", "RJ", pasta_.string()), 3304557);
    EXPECT_EQ(ObterCodigoMunicipio("Recife", "SP", pasta_.string()), 0);  // other state
    EXPECT_EQ(ObterCodigoMunicipio("Recifes", "PE", pasta_.string()), 0);
}

// After a rewrite, the next lookup sees the new rows and no longer the old ones.
TEST_F(FiscIBGETest, ArquivoAlteradoEhRelido) {
    EXPECT_EQ(ObterCodigoMunicipio("Porto Alegre", "RS", pasta_.string()), 0);
    Gravar("4314902;Porto Alegre\n");
    EXPECT_EQ(ObterCodigoMunicipio("Porto Alegre", "RS", pasta_.string()), 4314902);
    EXPECT_EQ(ObterCodigoMunicipio("Recife", "PE", pasta_.string()), 0);
}

// One bad line spoils the whole file, so even the valid São Paulo row is not found. With
// exceptions requested, the message names the line.
TEST_F(FiscIBGETest, ErrosSaoEngolidosOuLevantadosComoEFiscDFeException) {
    Gravar("3550308;São Paulo\nxx;Nada\n");
    EXPECT_EQ(ObterNomeMunicipio(3550308, pasta_.string()).Municipio, "");
    EXPECT_EQ(ObterCodigoMunicipio("São Paulo", "SP", pasta_.string()), 0);
    try {
        ObterNomeMunicipio(3550308, pasta_.string(), true);
        FAIL() << "sem exceção";
    } catch (const EFiscDFeException& e) {
        EXPECT_NE(std::string(e.what()).find("Linha 2 inválida"), std::string::npos) << e.what();
    }
    const std::string vazia = (pasta_ / "vazia").string();
    fs::create_directories(vazia);
    // A folder without the file throws when exceptions are requested and gives an empty result
    // when they are not.
    EXPECT_THROW(ObterNomeMunicipio(3550308, vazia, true), EFiscDFeException);
    EXPECT_EQ(ObterNomeMunicipio(3550308, vazia, false).Municipio, "");
}

// An empty folder falls back to the executable's directory, which this test reads through
// /proc/self/exe.
TEST_F(FiscIBGETest, SemPastaUsaAPastaDoPrograma) {
    const fs::path programa = fs::read_symlink("/proc/self/exe").parent_path();
    ObterNomeMunicipio(3550308, "");
    EXPECT_EQ(ObterFiscIBGE().CacheArquivo(), programa / "FiscIBGE.txt");
}

TEST_F(FiscIBGETest, BuscaDireta) {
    // A standalone instance is pointed at the file directly. Both searches return vectors of
    // matches.
    TFiscIBGE ibge;
    ibge.CacheArquivo(pasta_ / "FiscIBGE.txt");
    const auto r = ibge.BuscarPorCodigo(1100205);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].UF, "RO");
    EXPECT_EQ(r[0].Municipio, "Porto Velho");
    EXPECT_EQ(ibge.BuscarPorNome("belo horizonte", "MG").at(0).CodMunicipio, 3106200);
}
