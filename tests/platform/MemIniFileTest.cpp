/*
 * Checks that TMemIniFile, built from a string, answers as TIniFile does when reading the same
 * bytes from a temporary file. The checks cover values, a section's keys, the section list, a
 * byte-order mark and Windows-1252 text. Each test writes the file, builds both objects from the
 * same text, compares them call by call and then removes the file.
 */
#include "platform/MemIniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/IniFile.h"

namespace fs = std::filesystem;

// The in-memory INI answers as the file-backed one on the same text.
TEST(MemIniFile, ReadsAsTheFileBackedIni) {
    // The text covers a key before any section, blanks around key and value, quotes, empty and
    // blank values, and a repeated key in other case. It also has a second section differing only
    // in case, mixed line endings and a last line with no ending.
    const std::string texto =
        "; comentario\r\n"
        "antes=fora de secao\r\n"
        "[NFe_SP_P]\r\n"
        "NfeStatusServico_4.00 = https://exemplo/status \r\n"
        "Usar=\"NFe_SVRS_P\"\r\n"
        "vazio=\r\n"
        "brancos=   \r\n"
        "nfestatusservico_4.00=segunda\r\n"
        "[nfe_sp_p]\n"
        "Extra=da segunda secao\n"
        "[Outra]\n"
        "x=1";
    // The process id keeps concurrent runs from sharing the file.
    const fs::path arquivo = fs::temp_directory_path() / ("memini_" + std::to_string(::getpid()) + ".ini");
    std::ofstream(arquivo, std::ios::binary) << texto;
    TIniFile emArquivo(arquivo.string());
    TMemIniFile memoria(texto);
    // A missing key and a missing section must both give the default in each class. The empty
    // section name asks for the key written above the first header.
    const std::pair<const char*, const char*> casos[] = {
        {"NFe_SP_P", "NfeStatusServico_4.00"}, {"NFE_SP_P", "USAR"}, {"NFe_SP_P", "vazio"},
        {"NFe_SP_P", "brancos"}, {"NFe_SP_P", "Extra"}, {"Outra", "x"}, {"Outra", "y"}, {"Nenhuma", "x"},
        {"", "antes"},
    };
    for (const auto& [secao, chave] : casos)
        EXPECT_EQ(memoria.ReadString(secao, chave, "?"), emArquivo.ReadString(secao, chave, "?"))
            << secao << "/" << chave;
    EXPECT_EQ(memoria.ReadSection("nfe_sp_p"), emArquivo.ReadSection("nfe_sp_p"));
    EXPECT_EQ(memoria.ReadSections(), emArquivo.ReadSections());
    EXPECT_TRUE(memoria.SectionExists("OUTRA"));
    EXPECT_FALSE(memoria.SectionExists("Nenhuma"));
    // The removal runs even after a failed EXPECT, since EXPECT does not end the test.
    fs::remove(arquivo);
}

// A byte-order mark at the start (a file saved by a Windows editor) and
// Windows-1252 bytes are read by both classes alike: the first section counts.
TEST(MemIniFile, ByteOrderMarkAndWindows1252AsTheFileBackedIni) {
    const fs::path arquivo = fs::temp_directory_path() / ("memini_bom_" + std::to_string(::getpid()) + ".ini");
    // The first text has CRLF lines and Windows-1252 bytes, and the second has a comment after the
    // mark, LF lines and UTF-8. Both must give the same sections and the same UTF-8 value.
    for (const std::string texto : {"\xEF\xBB\xBF[NFCe_SP_P]\r\nURL=https://127.0.0.1/status\r\n[B]\r\nx=Cora\xE7\xE3o\r\n",
                                    "\xEF\xBB\xBF; comentario\n[NFCe_SP_P]\nURL=https://127.0.0.1/status\n[B]\nx=Coração\n"}) {
        std::ofstream(arquivo, std::ios::binary) << texto;
        TIniFile emArquivo(arquivo.string());
        TMemIniFile memoria(texto);
        // The mark must not stick to the first header, or NFCe_SP_P would not be found.
        EXPECT_EQ(memoria.ReadSections(), (std::vector<std::string>{"NFCe_SP_P", "B"}));
        EXPECT_EQ(memoria.ReadString("NFCe_SP_P", "URL", "?"), "https://127.0.0.1/status");
        EXPECT_EQ(memoria.ReadString("B", "x", "?"), "Coração");
        EXPECT_EQ(memoria.ReadSections(), emArquivo.ReadSections());
        EXPECT_EQ(memoria.ReadString("NFCe_SP_P", "URL", "?"), emArquivo.ReadString("NFCe_SP_P", "URL", "?"));
        EXPECT_EQ(memoria.ReadString("B", "x", "?"), emArquivo.ReadString("B", "x", "?"));
    }
    fs::remove(arquivo);
}
