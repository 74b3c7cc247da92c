#include "platform/ArquivoAtomico.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "tests/support/Arquivos.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class ArquivoAtomicoTest : public ::testing::Test {
protected:
    void Cria(const fs::path& relativo, const std::string& bytes = "") const {
        fs::create_directories((dir_ / relativo).parent_path());
        std::ofstream(dir_ / relativo, std::ios::binary) << bytes;
    }
    std::vector<std::string> Arquivos() const { return ArquivosSob(dir_); }
    TempDir pasta_;
    const fs::path& dir_ = pasta_.Path();
};

TEST(ArquivoAtomico, TellsTheProgramsTemporariesFromOtherFiles) {
    const struct {
        const char* nome;
        bool temporario;
    } casos[] = {
        {"rota.ini.Ab12Cd", true},
        {"35261211222333000181650010000000421000000427-nfe.xml.x9Y8z7", true},
        {"42-env-lot.xml.abcdef", true},
        {"35261211222333000181650010000000421000000427-NFeDFe.xml.QQ0000", true},
        {"rota.ini", false},
        {"rota.ini.Ab12C", false},      // five letters
        {"rota.ini.Ab12Cd7", false},    // seven
        {"rota.ini.Ab-2Cd", false},     // not mkstemp's letters
        {".xml.abcdef", false},         // no file's name before the extension
        {"VANTORA.FDB.backup", false},  // not a kind of file written so
        {"notas.zip.abcdef", false},
        {"nfce-erros.log.abc123", false},
        {"", false},
    };
    for (const auto& c : casos) EXPECT_EQ(arquivo::EhTemporario(c.nome), c.temporario) << c.nome;
}

// The file is replaced with its permissions, no temporary stays, and a
// write that fails leaves the old content and no temporary either.
TEST_F(ArquivoAtomicoTest, ReplacesTheFileWholeOrLeavesItAsItWas) {
    const fs::path arquivo = dir_ / "1-nfe.xml";
    Cria("1-nfe.xml", "antigo");
    arquivo::GravarAtomico(arquivo, "novo", 0600);
    EXPECT_EQ(LerArquivo(arquivo), "novo");
    struct stat st {};
    ASSERT_EQ(::stat(arquivo.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Arquivos(), std::vector<std::string>{"1-nfe.xml"});

    fs::create_directory(dir_ / "pasta.xml");  // a folder cannot be replaced by a file
    EXPECT_THROW(arquivo::GravarAtomico(dir_ / "pasta.xml", "x"), Exception);
    EXPECT_THROW(arquivo::GravarAtomico(dir_ / "falta" / "a.xml", "x"), Exception);
    EXPECT_EQ(Arquivos(), std::vector<std::string>{"1-nfe.xml"});
}

// At start every temporary of the program goes, full or empty, in the folder
// and its subfolders; the other files stay, and links are not followed.
TEST_F(ArquivoAtomicoTest, TheStartRemovesEveryTemporaryLeftInTheFolder) {
    Cria("rota.ini");
    Cria("rota.ini.Ab12Cd", "[CONEXAO]\r\n");
    Cria("nfe/202612/1-nfe.xml");
    Cria("nfe/202612/1-nfe.xml.x9Y8z7", "<NFe");
    Cria("nfe/202612/2-nfe.xml.k0K0k0");
    Cria("evento/7-env-lot.xml.Pq1Rs2", "<enviNFe");
    Cria("evento/7-sit.xml.Tu3Vw4");
    Cria("DADOS/VANTORA.FDB.backup", "base");
    Cria("fora/3-nfe.xml.Zz9Zz9");
    fs::create_directory_symlink(dir_ / "fora", dir_ / "nfe" / "ligada");
    fs::create_symlink(dir_ / "fora" / "3-nfe.xml.Zz9Zz9", dir_ / "evento" / "4-nfe.xml.Ll1Ll1");

    EXPECT_EQ(arquivo::RemoverTemporarios(dir_ / "nfe"), 2u);
    EXPECT_EQ(arquivo::RemoverTemporarios(dir_ / "evento"), 2u);
    EXPECT_EQ(arquivo::RemoverTemporarios(dir_ / "nao-existe"), 0u);
    EXPECT_EQ(arquivo::RemoverTemporarios(""), 0u);
    EXPECT_EQ(Arquivos(), (std::vector<std::string>{"DADOS/VANTORA.FDB.backup", "evento/4-nfe.xml.Ll1Ll1",
                                                    "fora/3-nfe.xml.Zz9Zz9", "nfe/202612/1-nfe.xml", "nfe/ligada",
                                                    "rota.ini", "rota.ini.Ab12Cd"}));
    EXPECT_EQ(arquivo::RemoverTemporarios(dir_), 2u);  // rota.ini's and the one outside the links
}

} // namespace
