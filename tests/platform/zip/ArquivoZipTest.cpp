// ZIP archives written with TArquivoZip, read back with Info-ZIP's unzip.
#include <gtest/gtest.h>

#include <sys/time.h>

#include <ctime>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/zip/ArquivoZip.h"
#include "tests/support/TempDir.h"
#include "tests/support/Arquivos.h"
#include "tests/support/Plantio.h"
#include "tests/support/SaidaComando.h"

namespace {

namespace fs = std::filesystem;

void Escreve(const fs::path& arquivo, const std::string& conteudo) {
    fs::create_directories(arquivo.parent_path());
    std::ofstream(arquivo, std::ios::binary) << conteudo;
}

// Bytes of every value, past the writer's 64 KB block, from a fixed seed.
std::string Binario(size_t tamanho) {
    std::mt19937 gerador(20261213);
    std::string r(tamanho, '\0');
    for (char& c : r) c = static_cast<char>(gerador() & 0xFF);
    return r;
}

class ArquivoZipTest : public ::testing::Test {
protected:
    TempDir pasta_;
    fs::path Zip() const { return pasta_.Path() / "saida.zip"; }
    std::string Entrada(const std::string& nome) const {
        return SaidaComando("unzip -p " + Aspas(Zip().string()) + " " + Aspas(nome));
    }
};

// Each file under its own name (folders and accents kept), byte for byte,
// in the order added; an existing file of the archive's name is replaced.
TEST_F(ArquivoZipTest, WritesEachFileByteForByteUnderItsName) {
    const struct {
        std::string origem, nome, conteudo;
    } arquivos[] = {
        {"a/nota-nfe.xml", "2026-12/nota-nfe.xml", std::string(20000, 'x') + "<NFe/>"},
        {"b/binario.bin", "binario.bin", Binario(200 * 1024 + 7)},
        {"c/vazio.txt", "vazio.txt", ""},
        {"d/São Paulo.xml", "São Paulo/nota.xml", "<nfeProc/>"},
    };
    Escreve(Zip(), "não é um zip");
    TArquivoZip zip(Zip().string());
    for (const auto& a : arquivos) {
        Escreve(pasta_.Path() / a.origem, a.conteudo);
        zip.Adiciona((pasta_.Path() / a.origem).string(), a.nome);
    }
    zip.Fecha();

    EXPECT_NE(SaidaComando("unzip -t " + Aspas(Zip().string())).find("No errors detected"), std::string::npos);
    std::string lista;
    for (const auto& a : arquivos) lista += a.nome + "\n";
    EXPECT_EQ(SaidaComando("unzip -Z1 " + Aspas(Zip().string())), lista);
    for (const auto& a : arquivos) EXPECT_EQ(Entrada(a.nome), a.conteudo) << a.nome;
    // Deflated: the repeated text shrinks.
    EXPECT_LT(fs::file_size(Zip()), 200 * 1024 + 2000u);
    EXPECT_NE(SaidaComando("unzip -v " + Aspas(Zip().string())).find("Defl"), std::string::npos);
}

// Each entry carries its file's date of last change, in local time.
TEST_F(ArquivoZipTest, EntriesKeepTheFilesDateAndTime) {
    const fs::path origem = pasta_.Path() / "nota-nfe.xml";
    Escreve(origem, "<NFe/>");
    struct tm quando {};
    quando.tm_year = 2026 - 1900, quando.tm_mon = 10, quando.tm_mday = 30;
    quando.tm_hour = 23, quando.tm_min = 59, quando.tm_sec = 58, quando.tm_isdst = -1;
    const time_t t = ::mktime(&quando);
    const struct timeval tempos[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimes(origem.c_str(), tempos), 0);
    TArquivoZip zip(Zip().string());
    zip.Adiciona(origem.string(), "nota-nfe.xml");
    zip.Fecha();
    const std::string info = SaidaComando("unzip -Z -T " + Aspas(Zip().string()) + " nota-nfe.xml");
    EXPECT_NE(info.find("20261130.235958"), std::string::npos) << info;
}

// A file that cannot be read is refused by name and the archive goes on;
// an archive that cannot be created is refused at once.
TEST_F(ArquivoZipTest, FailuresNameWhatFailedAndKeepWhatWasWritten) {
    Escreve(pasta_.Path() / "um.xml", "<um/>");
    Escreve(pasta_.Path() / "dois.xml", "<dois/>");
    const std::string sumiu = (pasta_.Path() / "sumiu.xml").string();
    {
        TArquivoZip zip(Zip().string());
        zip.Adiciona((pasta_.Path() / "um.xml").string(), "um.xml");
        try {
            zip.Adiciona(sumiu, "sumiu.xml");
            ADD_FAILURE() << "um arquivo que não existe foi aceito";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), "Não foi possível ler o arquivo " + sumiu);
        }
        zip.Adiciona((pasta_.Path() / "dois.xml").string(), "dois.xml");
        zip.Fecha();
    }
    EXPECT_EQ(SaidaComando("unzip -Z1 " + Aspas(Zip().string())), "um.xml\ndois.xml\n");
    EXPECT_EQ(Entrada("dois.xml"), "<dois/>");

    const std::string semPasta = (pasta_.Path() / "nao-existe" / "x.zip").string();
    try {
        TArquivoZip zip(semPasta);
        ADD_FAILURE() << "criou um arquivo numa pasta que não existe";
    } catch (const Exception& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("Não foi possível gravar o arquivo " + semPasta + ": "))
            << e.what();
    }
    EXPECT_FALSE(fs::exists(semPasta));
}

// An archive closed with nothing in it is a valid empty ZIP (only the end
// record); one left without Fecha (an exception passed by) leaves no file,
// and the file of that name that was there before stays as it was.
TEST_F(ArquivoZipTest, EmptyArchivesAreValidAndUnfinishedOnesLeaveNothing) {
    TArquivoZip(Zip().string()).Fecha();
    const std::string vazio = LerArquivo(Zip());
    ASSERT_EQ(vazio.size(), 22u);
    EXPECT_EQ(vazio.substr(0, 4), std::string("PK\x05\x06", 4));

    Escreve(pasta_.Path() / "um.xml", "<um/>");
    const fs::path novo = pasta_.Path() / "novo.zip";
    for (const fs::path& destino : {Zip(), novo}) {
        try {
            TArquivoZip zip(destino.string());
            zip.Adiciona((pasta_.Path() / "um.xml").string(), "um.xml");
            zip.Adiciona((pasta_.Path() / "sumiu.xml").string(), "sumiu.xml");
            zip.Fecha();
            ADD_FAILURE() << "um arquivo que não existe foi aceito";
        } catch (const Exception&) {
        }
    }
    EXPECT_EQ(LerArquivo(Zip()), vazio);
    EXPECT_FALSE(fs::exists(novo));
    EXPECT_EQ(ArquivosSob(pasta_.Path()), (std::vector<std::string>{"saida.zip", "um.xml"})) << "no temporary";
}

// The accountant's archive holds every NFC-e: it is this user's alone
// (0600), whatever another user put at its name and whatever the umask.
TEST_F(ArquivoZipTest, TheArchiveIsThisUsersAlone) {
    Escreve(pasta_.Path() / "um.xml", "<um/>");
    ConfereGravacaoPrivada(
        Zip(),
        [&] {
            TArquivoZip zip(Zip().string());
            zip.Adiciona((pasta_.Path() / "um.xml").string(), "um.xml");
            zip.Fecha();
        },
        [&](const fs::path&) { EXPECT_EQ(Entrada("um.xml"), "<um/>"); });
}

// Entry names are written so that every reader extracts them inside its
// folder and reads them back: relative, without "." or ".." parts, in UTF-8
// (Latin-1 bytes recoded), a backslash as a folder separator, no control
// character. A name with nothing left is refused.
TEST_F(ArquivoZipTest, EntryNamesAreRelativeCleanAndUtf8) {
    const struct {
        std::string dado, escrito;
    } nomes[] = {
        {"../../../x/d.xml", "x/d.xml"},
        {"/etc/cron.d/nota.xml", "etc/cron.d/nota.xml"},
        {"a/./b//c.xml", "a/b/c.xml"},
        {"a/../../b.xml", "b.xml"},
        {"dez\\..\\..\\nota.xml", "nota.xml"},
        {"S\xE3o Paulo/nota.xml", "São Paulo/nota.xml"},
        {"linha\nquebrada\x1B.xml", "linhaquebrada.xml"},
    };
    Escreve(pasta_.Path() / "origem.xml", "<x/>");
    {
        TArquivoZip zip(Zip().string());
        for (const auto& n : nomes) zip.Adiciona((pasta_.Path() / "origem.xml").string(), n.dado);
        zip.Fecha();
    }
    std::string esperado;
    for (const auto& n : nomes) esperado += n.escrito + "\n";
    // Python's reader refuses names flagged UTF-8 that are not.
    EXPECT_EQ(SaidaComando("python3 -c 'import sys, zipfile; print(\"\\n\".join(zipfile.ZipFile(sys.argv[1]).namelist()))' " +
                           Aspas(Zip().string())),
              esperado);
    EXPECT_NE(SaidaComando("unzip -t " + Aspas(Zip().string())).find("No errors detected"), std::string::npos);

    for (const std::string vazio : {"", "/", "..", "./../.", "\x07"}) {
        TArquivoZip zip((pasta_.Path() / "vazio.zip").string());
        EXPECT_THROW(zip.Adiciona((pasta_.Path() / "origem.xml").string(), vazio), Exception) << vazio;
    }
    EXPECT_FALSE(fs::exists(pasta_.Path() / "vazio.zip"));
}

} // namespace
