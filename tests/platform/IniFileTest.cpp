#include "platform/IniFile.h"
#include "platform/MemIniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "tests/support/Arquivos.h"
#include "tests/support/Plantio.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void Put(const std::string& bytes) {
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    std::string Get() const { return LerArquivo(path_); }

    TempDir pasta_;
    const fs::path& dir_ = pasta_.Path();
    const std::string path_ = (dir_ / "rota.ini").string();
};

TEST_F(IniFileTest, ReadsWithWindowsRules) {
    Put("; configuração do terminal\r\n"
        "[Conexao]\r\n"
        "  usuario  =   SYSDBA   \r\n"
        "Banco=C:\\PDV\\DADOS\\VANTORA.FDB\r\n"
        "Aspas=\"  com aspas  \"\r\n"
        "Simples='x'\r\n"
        "Meia=\"sem fim\r\n"
        "Brancos=   \r\n"
        "Vazio=\r\n"
        "usuario=SEGUNDO\r\n"
        ";SENHA=comentada\r\n"
        "linha solta\r\n"
        "[CONEXAO]\r\n"
        "PORTA=9999\r\n");
    TIniFile ini(path_);
    struct Case { const char* key; const char* expected; } cases[] = {
        {"USUARIO", "SYSDBA"},           // case, blanks around key and value, first of two wins
        {"banco", "C:\\PDV\\DADOS\\VANTORA.FDB"},
        {"ASPAS", "  com aspas  "},      // matching quotes removed, inside kept
        {"simples", "x"},
        {"Meia", "\"sem fim"},           // unmatched quote stays
        {"Brancos", "   "},              // only blanks: not empty, as written
        {"Vazio", ""},
        {"PORTA", "<default>"},          // the second [CONEXAO] does not count
        {";SENHA", "<default>"},         // comments are no keys
        {"SENHA", "<default>"},
        {"linha solta", "<default>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadString("CONEXAO", c.key, "<default>"), c.expected) << c.key;
    EXPECT_EQ(ini.ReadString("outra", "USUARIO", "d"), "d");
    EXPECT_EQ(ini.ReadSection("conexao"),
              (std::vector<std::string>{"usuario", "Banco", "Aspas", "Simples", "Meia", "Brancos", "Vazio"}));
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Conexao"}));
    EXPECT_TRUE(ini.SectionExists("CONEXAO"));
    EXPECT_TRUE(ini.ValueExists("conexao", "VAZIO"));
    EXPECT_FALSE(ini.ValueExists("conexao", "PORTA"));
}

TEST_F(IniFileTest, IntegersAndBooleans) {
    Put("[G]\nA=12\nB= -3 \nC=+7\nD=abc\nE=12abc\nF=\nG=99999999999\nT=1\nZ=0\n");
    TIniFile ini(path_);
    struct Case { const char* key; int expected; } cases[] = {
        {"A", 12}, {"B", -3}, {"C", 7}, {"D", 42}, {"E", 42}, {"F", 42}, {"G", 42}, {"missing", 42},
    };
    for (const auto& c : cases) EXPECT_EQ(ini.ReadInteger("g", c.key, 42), c.expected) << c.key;
    EXPECT_TRUE(ini.ReadBool("G", "T", false));
    EXPECT_FALSE(ini.ReadBool("G", "Z", true));
    EXPECT_TRUE(ini.ReadBool("G", "D", true));
    EXPECT_FALSE(ini.ReadBool("G", "missing", false));
}

TEST_F(IniFileTest, NewFileIsPrivateWithSectionsInWriteOrder) {
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("ESTILO", "TEMA", "Windows"), "Windows");  // a missing file is no error
    EXPECT_FALSE(fs::exists(path_));
    ini.WriteString("ESTILO", "TEMA", "Windows");
    ini.WriteInteger("SERVIDORES", "TEMPO_STATUS", 10);
    ini.WriteString("ESTILO", "OUTRA", "x");
    ini.WriteString("SERVIDORES", "ATIVO", "S");
    EXPECT_EQ(Get(), "[ESTILO]\r\nTEMA=Windows\r\nOUTRA=x\r\n[SERVIDORES]\r\nTEMPO_STATUS=10\r\nATIVO=S\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ini.ReadInteger("servidores", "tempo_status", 0), 10);
}

// Several keys written together land as one by one would put them, in one
// save; one of them refused, none is written.
TEST_F(IniFileTest, SeveralKeysInOneSaveAllOrNone) {
    Put("[GRIDMAPA]\nColunas = 0\n");
    TIniFile ini(path_);
    ini.WriteStrings({{"ESTILO", "TEMA", "Windows"}, {"gridmapa", "COLUNAS", "4"}, {"GRIDMAPA", "LINHAS", "6"},
                      {"ESTILO", "OUTRA", " x "}});
    EXPECT_EQ(Get(), "[GRIDMAPA]\r\nColunas=4\r\nLINHAS=6\r\n[ESTILO]\r\nTEMA=Windows\r\nOUTRA=\" x \"\r\n");
    EXPECT_EQ(ini.ReadString("ESTILO", "OUTRA", ""), " x ");
    const std::string antes = Get();
    EXPECT_THROW(ini.WriteStrings({{"A", "K", "1"}, {"A", "K2", "x\r\nSENHA=y"}}), Exception);
    EXPECT_EQ(Get(), antes);
}

TEST_F(IniFileTest, WritingChangesOnlyTheLineOfTheKey) {
    Put("; topo\n[GRIDMAPA]\nColunas = 0\n  ; nota\nTEMPO=0\n\n[CONEXAO]\nUSUARIO=   \nbanco = \"x y\"\n");
    ::chmod(path_.c_str(), 0640);
    TIniFile ini(path_);
    ini.WriteInteger("gridmapa", "COLUNAS", 4);
    ini.WriteInteger("GRIDMAPA", "LINHAS", 6);  // new key: after the section's last line, before the blank one
    EXPECT_EQ(Get(), "; topo\r\n[GRIDMAPA]\r\nColunas=4\r\n  ; nota\r\nTEMPO=0\r\nLINHAS=6\r\n\r\n"
                     "[CONEXAO]\r\nUSUARIO=   \r\nbanco = \"x y\"\r\n");
    EXPECT_EQ(ini.ReadString("CONEXAO", "USUARIO", ""), "   ");
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // the password in it closed to the group too
    EXPECT_EQ(fs::directory_iterator(dir_)->path().filename(), "rota.ini");  // no temporary left behind
}

// A key given with blanks at its ends is the key without them, in every
// call: written once, found again, read back and deleted (a stale second line
// would otherwise be the one read).
TEST_F(IniFileTest, KeysAreTrimmedAlikeOnWriteAndRead) {
    Put("[RDW]\r\nSenha=velha\r\n");
    TIniFile ini(path_);
    ini.WriteString("RDW", "Senha ", "nova");
    ini.WriteString("RDW", " \tUsuario\t ", "garcom");
    EXPECT_EQ(Get(), "[RDW]\r\nSenha=nova\r\nUsuario=garcom\r\n");
    for (const char* chave : {"Senha", " Senha", "Senha  ", "\tsenha\t"}) {
        EXPECT_EQ(ini.ReadString("RDW", chave, "?"), "nova") << chave;
        EXPECT_TRUE(ini.ValueExists("RDW", chave)) << chave;
    }
    EXPECT_EQ(ini.ReadSection("RDW"), (std::vector<std::string>{"Senha", "Usuario"}));
    ini.DeleteKey("RDW", " Usuario ");
    EXPECT_EQ(Get(), "[RDW]\r\nSenha=nova\r\n");
    EXPECT_EQ(TMemIniFile(Get()).ReadString("rdw", " Senha ", "?"), "nova");
}

TEST_F(IniFileTest, EraseSectionAndDeleteKey) {
    Put("[A]\nk=1\n;c\n[B]\nk=2\nK=3\nj=4\n[a]\nk=5\n");
    TIniFile ini(path_);
    ini.DeleteKey("b", "K");
    EXPECT_EQ(ini.ReadSection("B"), (std::vector<std::string>{"j"}));
    ini.EraseSection("A");
    EXPECT_EQ(Get(), "[B]\r\nj=4\r\n");
    ini.DeleteKey("nenhuma", "k");
    ini.EraseSection("nenhuma");
    EXPECT_EQ(Get(), "[B]\r\nj=4\r\n");
}

TEST_F(IniFileTest, Windows1252AndBomAreRead) {
    Put("\xEF\xBB\xBF[EMPRESA]\r\nNOME=Pão\r\n");
    EXPECT_EQ(TIniFile(path_).ReadString("EMPRESA", "NOME", ""), "Pão");
    Put("[EMPRESA]\r\nNOME=Cora\xE7\xE3o\r\n");
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("EMPRESA", "NOME", ""), "Coração");
    ini.WriteString("EMPRESA", "CIDADE", "São Paulo");
    EXPECT_EQ(Get(), "[EMPRESA]\r\nNOME=Coração\r\nCIDADE=São Paulo\r\n");
}

// Every value written reads back as given, whatever blanks or quotes it
// carries (a password " a\"b' " is not silently changed).
TEST_F(IniFileTest, ValuesReadBackAsWritten) {
    TIniFile ini(path_);
    const std::string valores[] = {"abc", "\"abc\"", "'abc'", " Ana ", "Ana ", "\tx", "\"", "\"\"", "'", "\"a'",
                                   "  ", "", "a=b", "x;y", "[z]", " \"meio\" ", "\"abc", "abc\"", "Pão ", "=\"q\""};
    int i = 0;
    for (const std::string& v : valores) {
        const std::string chave = "K" + std::to_string(i++);
        ini.WriteString("A", chave, v);
        EXPECT_EQ(TIniFile(path_).ReadString("A", chave, "?"), v) << "[" << v << "]";
        // Rewriting the key keeps the other values.
        ini.WriteString("A", chave, v);
        EXPECT_EQ(TIniFile(path_).ReadString("A", chave, "?"), v) << "[" << v << "]";
    }
    // A value that needs nothing goes in as it is.
    EXPECT_NE(Get().find("\r\nK0=abc\r\n"), std::string::npos) << Get();
}

TEST_F(IniFileTest, RefusesWhatWouldNotReadBack) {
    TIniFile ini(path_);
    EXPECT_THROW(ini.WriteString("A", "K", "x\r\nSENHA=y"), Exception);
    EXPECT_THROW(ini.WriteString("A]", "K", "x"), Exception);
    EXPECT_THROW(ini.WriteString("A", "K=1", "x"), Exception);
    EXPECT_THROW(ini.WriteString("A", ";K", "x"), Exception);
    EXPECT_THROW(ini.WriteString("A", "", "x"), Exception);
    // Bytes that are not UTF-8 would be read back as Windows-1252.
    EXPECT_THROW(ini.WriteString("A", "K", "Cora\xE7\xE3o"), Exception);
    EXPECT_FALSE(fs::exists(path_));
}

TEST_F(IniFileTest, FailuresRaise) {
    Put("[A]\nK=1\n");
    TIniFile underFile(path_ + "/rota.ini");  // its folder is a regular file
    EXPECT_THROW(underFile.WriteString("A", "K", "x"), Exception);
    fs::create_directory(dir_ / "pasta.ini");
    EXPECT_THROW(TIniFile((dir_ / "pasta.ini").string()).ReadString("A", "K", ""), Exception);
    EXPECT_EQ(Get(), "[A]\nK=1\n");
}

// A technician's copies beside rota.ini stay through its saves, whatever
// their age and name, and a save leaves no temporary of its own.
TEST_F(IniFileTest, ASaveLeavesTheTechniciansCopiesAlone) {
    Put("[CONEXAO]\r\n");
    const std::vector<std::string> copias = {"config.ini.BACKUP", "rota.ini.200526", "rota.ini.Ab12Cd",
                                             "rota.ini.antigo", "rota.ini.backup"};
    for (const std::string& nome : copias) {
        std::ofstream(dir_ / nome) << "[CONEXAO]\r\nSENHA=antiga\r\n";
        fs::last_write_time(dir_ / nome, fs::file_time_type::clock::now() - std::chrono::minutes(2));
    }
    TIniFile(path_).WriteString("CONEXAO", "TERMINAL", "2");
    std::vector<std::string> esperados = copias;
    esperados.push_back("rota.ini");
    std::sort(esperados.begin(), esperados.end());
    EXPECT_EQ(ArquivosSob(dir_), esperados);
}

// A rota.ini that is a link to the settings kept elsewhere is saved through
// the link: the link stays, the file it leads to takes the change and keeps
// its permissions.
TEST_F(IniFileTest, ALinkedFileIsSavedThroughItsLink) {
    fs::create_directory(dir_ / "conf");
    std::ofstream(dir_ / "conf" / "rota.ini") << "[CONEXAO]\r\nSENHA=x\r\n";
    fs::permissions(dir_ / "conf" / "rota.ini", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("conf/rota.ini", path_);
    TIniFile(path_).WriteString("CONEXAO", "TERMINAL", "2");
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(LerArquivo(dir_ / "conf" / "rota.ini"), "[CONEXAO]\r\nSENHA=x\r\nTERMINAL=2\r\n");
    EXPECT_EQ(fs::status(dir_ / "conf" / "rota.ini").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ArquivosSob(dir_), (std::vector<std::string>{"conf/rota.ini", "rota.ini"}));
}

// rota.ini holds the password: whatever another user put at its name (a link
// to a file of this user, a file of their own open to all) is replaced by a
// file of this user alone, under any umask.
TEST_F(IniFileTest, WhatAnotherUserPutAtItsNameIsReplacedNotWrittenThrough) {
    ConfereGravacaoPrivada(path_, [&] { TIniFile(path_).WriteString("CONEXAO", "SENHA", "segredo"); },
                           [](const fs::path& p) { EXPECT_NE(LerArquivo(p).find("SENHA=segredo\r\n"), std::string::npos); });
}

TEST(WindowsPathToLinux, TurnsBackslashes) {
    EXPECT_EQ(WindowsPathToLinux("DADOS\\VANTORA.FDB"), "DADOS/VANTORA.FDB");
    EXPECT_EQ(WindowsPathToLinux("/opt/pdv/Impressao\\srv"), "/opt/pdv/Impressao/srv");
}

} // namespace
