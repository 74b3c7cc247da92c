// The print-queue driver against a real CUPS daemon, started here on
// 127.0.0.1 with a configuration of its own in a temporary folder and one
// raw queue whose device is a file. The daemon keeps the job's document in
// its spool folder, where the bytes are compared. Skipped when cupsd is not
// installed.
#include <gtest/gtest.h>

#include <cups/cups.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/Arquivos.h"
#include "tests/support/PortasLocais.h"
#include <thread>

#include "printing/device/FiscDevice.h"
#include "tests/support/EsperaQue.h"

namespace fs = std::filesystem;

namespace {

// Checks each PATH entry in turn for an executable named cupsd and returns the first one found. If
// none is found it tries /usr/sbin/cupsd. An empty result makes SetUp skip the test.
std::string ProcurarCupsd() {
    if (const char* path = std::getenv("PATH")) {
        std::stringstream s(path);
        for (std::string d; std::getline(s, d, ':');)
            if (::access((d + "/cupsd").c_str(), X_OK) == 0) return d + "/cupsd";
    }
    return ::access("/usr/sbin/cupsd", X_OK) == 0 ? "/usr/sbin/cupsd" : "";
}


class CupsReal : public ::testing::Test {
protected:
    void SetUp() override {
        std::string cupsd = ProcurarCupsd();
        if (cupsd.empty())
            GTEST_SKIP() << "cupsd não está instalado: o envio a uma fila do CUPS não foi testado";
        // mkdtemp replaces the XXXXXX in place, so the template is kept in a writable string and
        // the result becomes the fixture's root folder.
        std::string modelo = (fs::temp_directory_path() / "cups.XXXXXX").string();
        pasta_ = ::mkdtemp(modelo.data());
        // These are the folders that cups-files.conf points the daemon at, so they must exist
        // before the daemon starts.
        for (const char* d : {"state", "cache", "spool", "tmp"}) fs::create_directories(pasta_ / d);
        // Goes two levels up from the executable, e.g. /usr/sbin/cupsd gives /usr. ServerBin and
        // DataDir below use it so the private daemon still finds the installed backends and data
        // files.
        fs::path bin = fs::path(cupsd).parent_path().parent_path();  // .../usr
        porta_ = PortaLivre();
        // The daemon listens only on loopback at the chosen port, and the policy allows every
        // operation without authentication. PreserveJobFiles Yes keeps the printed document in the
        // spool folder, which is where Documento reads it.
        std::ofstream(pasta_ / "cupsd.conf") << "Listen 127.0.0.1:" << porta_
                                             << "\nLogLevel warn\nPreserveJobFiles Yes\nBrowsing No\nWebInterface No\n"
                                                "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n"
                                                "</Location>\n<Policy default>\n  <Limit All>\n    Order allow,deny\n"
                                                "    Allow all\n  </Limit>\n</Policy>\n";
        // Every state, cache, spool, temp and log path is kept inside the temporary folder.
        // FileDevice Yes is needed for the queue's file: device URI to be accepted.
        std::ofstream(pasta_ / "cups-files.conf")
            << "ServerRoot " << pasta_.string() << "\nStateDir " << (pasta_ / "state").string() << "\nCacheDir "
            << (pasta_ / "cache").string() << "\nRequestRoot " << (pasta_ / "spool").string() << "\nTempDir "
            << (pasta_ / "tmp").string() << "\nAccessLog " << (pasta_ / "access_log").string() << "\nErrorLog "
            << (pasta_ / "error_log").string() << "\nPageLog " << (pasta_ / "page_log").string()
            << "\nPrintcap " << (pasta_ / "printcap").string() << "\nFileDevice Yes\nSystemGroup root\nServerBin "
            << (bin / "lib/cups").string() << "\nDataDir " << (bin / "share/cups").string() << "\n";
        saida_ = pasta_ / "caixa.prn";
        // Declares the single queue, caixa, as the default printer: idle, accepting jobs and
        // writing to saida_.
        std::ofstream(pasta_ / "printers.conf") << "<DefaultPrinter caixa>\nInfo caixa\nDeviceURI file:"
                                                << saida_.string()
                                                << "\nState Idle\nAccepting Yes\nShared No\n</DefaultPrinter>\n";
        // The child runs cupsd in the foreground (-f), so pid_ stays the daemon's own process and
        // TearDown can signal and reap it. If exec fails, _exit(127) stops the child from going on
        // to run the test body.
        pid_ = ::fork();
        if (pid_ == 0) {
            std::string c = (pasta_ / "cupsd.conf").string(), s = (pasta_ / "cups-files.conf").string();
            ::execl(cupsd.c_str(), "cupsd", "-f", "-c", c.c_str(), "-s", s.c_str(), nullptr);
            ::_exit(127);
        }
        // Waits until the port accepts connections; if it never does, the daemon's error log is
        // printed with the failure.
        ASSERT_TRUE(EsperaQue([&] { return Responde("127.0.0.1", porta_); })) << LerArquivo(pasta_ / "error_log");
        // Points every later CUPS client call in this process, both the driver's and cupsGetJobs2,
        // at the private daemon.
        cupsSetServer(("127.0.0.1:" + std::to_string(porta_)).c_str());
    }
    void TearDown() override {
        // Restores the default server so later tests do not talk to the daemon that is about to
        // stop.
        cupsSetServer(nullptr);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        // pasta_ is still empty when SetUp skipped before creating the folder.
        if (!pasta_.empty()) fs::remove_all(pasta_);
    }
    // The document of the first job, as the daemon received it.
    std::string Documento(size_t n) {
        // The spool starts empty, so the first job gets id 1, and its first document is this file.
        fs::path doc = pasta_ / "spool" / "d00001-001";
        // The daemon writes the spool file after the submission returns, so this polls up to 500 ×
        // 10 ms = 5 s for n bytes. A short file is returned as it is and then shows as a mismatch.
        for (int i = 0; i < 500 && LerArquivo(doc).size() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return LerArquivo(doc);
    }
    fs::path pasta_, saida_;
    int porta_ = 0;
    pid_t pid_ = -1;
};

} // namespace

TEST_F(CupsReal, RawJobReachesTheQueueDeviceUnchanged) {
    TFiscDevice d;
    d.SetPorta("RAW:caixa");
    d.Ativar();
    std::string todos;
    // Every byte value from 0 to 255 is sent, so any filter that altered, dropped or added a byte
    // would break the equality.
    for (int i = 0; i < 256; ++i) todos += char(i);
    d.EnviaString(todos);
    EXPECT_EQ(Documento(256), todos) << LerArquivo(pasta_ / "error_log");
    cups_job_t* jobs = nullptr;
    // CUPS_WHICHJOBS_ALL includes completed jobs, so the finished job still counts and exactly one
    // is expected.
    int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "caixa", 0, CUPS_WHICHJOBS_ALL);
    ASSERT_EQ(n, 1);
    EXPECT_STREQ(jobs[0].title, "TFiscDevice");
    EXPECT_STREQ(jobs[0].format, CUPS_FORMAT_RAW);
    cupsFreeJobs(n, jobs);

    std::vector<std::string> filas;
    d.AcharPortasRAW(filas);
    EXPECT_EQ(filas, std::vector<std::string>{"RAW:caixa"});
    TFiscDevice padrao;
    // A bare queue name, without the RAW: prefix, is expected to be taken as a raw port.
    padrao.SetPorta("caixa");  // a queue's own name
    EXPECT_TRUE(padrao.IsRawPort());
    padrao.SetPorta("*");
    // "*" is also a raw-printer port; with caixa as the only and default queue, activation must
    // succeed without throwing.
    padrao.Ativar();
}

TEST_F(CupsReal, UnknownQueueIsRefused) {
    TFiscDevice d;
    d.SetPorta("RAW:outra");
    try {
        d.Ativar();
        // Reached only if Ativar did not throw.
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Impressora não encontrada [outra]");
    }
    EXPECT_FALSE(d.Ativo());
}
