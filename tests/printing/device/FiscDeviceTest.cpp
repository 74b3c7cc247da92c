// The port layer against real parts: files, a pseudo-terminal pair made by
// socat, TCP peers on 127.0.0.1 and a sysfs tree of USB devices.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "printing/device/FiscDevice.h"
#include "printing/device/FiscDeviceTCP.h"
#include "printing/device/FiscDeviceWinUSB.h"
#include "printing/device/FiscLog.h"
#include "tests/support/Arquivos.h"
#include "tests/support/Plantio.h"
#include "tests/support/ImpressoraTCPFalsa.h"
#include "tests/support/SysfsFalso.h"
#include "tests/support/EsperaQue.h"

namespace fs = std::filesystem;
using T = TFiscDeviceType;

namespace {

// Runs f and returns the message of any std::exception it throws, or "(nenhum erro)" when it
// throws none. This lets successes and refusals be compared as plain strings in the same list.
std::string Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nenhum erro)";
}


// Creates a unique temporary folder on construction and removes it with its contents on
// destruction, so the files are cleaned up even when an assertion ends the test early.
struct PastaTemp {
    PastaTemp() {
        std::string m = (fs::temp_directory_path() / "device.XXXXXX").string();
        caminho = ::mkdtemp(m.data());
    }
    ~PastaTemp() { fs::remove_all(caminho); }
    fs::path caminho;
};

} // namespace

// Each case gives the port text, the text Porta() keeps and the expected kind. Lower-case COM/LPT
// names are upper-cased and surrounding spaces are trimmed. Bare /dev paths are classified by
// name; any other absolute path is a file; unrecognised text is dtNenhum.
TEST(FiscDevice, PortTextsGiveTheirDeviceKind) {
    struct {
        const char* porta;
        const char* guardada;
        T tipo;
    } casos[] = {{"com1", "COM1", T::dtSerial},
                 {"lpt2", "LPT2", T::dtParallel},
                 {"*", "*", T::dtRawPrinter},
                 {"RAW:FilaQueNaoExiste", "RAW:FilaQueNaoExiste", T::dtRawPrinter},
                 {" relatorio.txt ", "relatorio.txt", T::dtFile},
                 {"FILE:/tmp/x", "FILE:/tmp/x", T::dtFile},
                 {"TCP:192.168.0.5", "TCP:192.168.0.5", T::dtTCP},
                 {"NULL", "NULL", T::dtNenhum},
                 {"DLL:ELGIN", "DLL:ELGIN", T::dtHook},
                 {"BTH:00:11", "BTH:00:11", T::dtBlueTooth},
                 {"USB", "USB", T::dtUSB},
                 {"/dev/usb/lp0", "/dev/usb/lp0", T::dtUSB},
                 {"/dev/ttyUSB0", "/dev/ttyUSB0", T::dtSerial},
                 {"/dev/ttyACM1", "/dev/ttyACM1", T::dtSerial},
                 {"/dev/lp0", "/dev/lp0", T::dtParallel},
                 {"/home/caixa/saida.prn", "/home/caixa/saida.prn", T::dtFile},
                 {"qualquer", "qualquer", T::dtNenhum}};
    for (auto& c : casos) {
        TFiscDevice d;
        d.SetPorta(c.porta);
        EXPECT_EQ(d.Porta(), c.guardada);
        // Kinds are compared through their names and tagged with the port text, so a failing case
        // says which port failed.
        EXPECT_EQ(NomeDeviceType(d.DeviceType()), NomeDeviceType(c.tipo)) << c.porta;
    }
    std::string h, p;
    // With no port in the text, 9100 is used.
    TFiscDeviceTCP::Endereco("TCP:impressora", h, p);
    EXPECT_EQ(h + ":" + p, "impressora:9100");
    // The port part is cut to its first five digits: 1234567 gives 12345.
    TFiscDeviceTCP::Endereco("TCP:10.0.0.2:1234567", h, p);
    EXPECT_EQ(h + ":" + p, "10.0.0.2:12345");
}

TEST(FiscDevice, SettingsAndTheirRefusals) {
    TFiscDevice d;
    EXPECT_EQ(Erro([&] { d.Ativar(); }), "Porta não definida");
    d.SetPorta("qualquer");
    // "qualquer" is classified dtNenhum, which activates no better than an empty port.
    EXPECT_EQ(Erro([&] { d.Ativar(); }), "Porta não definida");
    EXPECT_FALSE(d.Ativo());
    d.SetPorta("COM1");
    // Forcing a kind is checked against the port text: COM1 is serial, so TCP is refused. A file
    // name, however, may be reclassified as serial, as the next lines show.
    EXPECT_EQ(Erro([&] { d.SetDeviceType(T::dtTCP); }), "Tipo de dispositivo informado não condiz com o valor da Porta");
    d.SetPorta("saida.txt");
    d.SetDeviceType(T::dtSerial);
    EXPECT_TRUE(d.IsSerialPort());
    // The NULL port activates, discards what is sent and reads back empty.
    d.SetPorta("NULL");
    d.Ativar();
    d.EnviaString("nada");
    EXPECT_EQ(d.LeString(10), "");
    EXPECT_EQ(Erro([&] { d.SetPorta("COM2"); }), "Não é possível mudar a Porta com o Dispositivo Ativo");
    d.Desativar();
    d.SetTimeOutMilissegundos(300);
    // 300 ms reads back as 1 whole second.
    EXPECT_EQ(d.TimeOut(), 1);
    d.SetTimeOut(0);
    // A zero time-out is not kept; it reads back as 1000 ms.
    EXPECT_EQ(d.TimeOutMilissegundos(), 1000);
    EXPECT_EQ(d.ParamsString(), "BAUD=9600 DATA=8 PARITY=N STOP=1 HANDSHAKE= MAXBANDWIDTH=0 SENDBYTESCOUNT=0 SENDBYTESINTERVAL=0");
    // Keys are accepted in lower case, STOP takes "1,5" with a comma, and SOFTFLOW is a bare flag.
    // The listing below omits DATA, MAXBANDWIDTH and SENDBYTESINTERVAL, which stayed at their
    // defaults.
    d.SetParamsString("baud=19200 PARITY=E STOP=1,5 HANDSHAKE=RTS/CTS SOFTFLOW SENDBYTESCOUNT=10");
    EXPECT_EQ(d.DeviceToString(true), "BAUD=19200 PARITY=E STOP=1,5 HANDSHAKE=RTS/CTS SOFTFLOW SENDBYTESCOUNT=10");
    EXPECT_EQ(Erro([&] { d.SetParamsString("PARITY=X"); }), "Parâmetro inválido: PARITY=X");
}

TEST(FiscDevice, FileDriverWritesOnlyRegularFiles) {
    PastaTemp t;
    fs::path arq = t.caminho / "cupom.prn";
    std::ofstream(arq) << "antigo";
    std::vector<std::string> log;  // outlives the device, which logs its own end
    TFiscDevice d;
    d.SetPorta("FILE:" + arq.string());
    // Writes are split into chunks of at most 10 bytes, each logged as BytesToSend.
    d.SendBytesCount = 10;
    // Setting tratado marks the line as handled by the test's own log.
    d.OnGravarLog = [&](const std::string& l, bool& tratado) { log.push_back(l), tratado = true; };
    d.Ativar();
    EXPECT_EQ(LerArquivo(arq), "");  // emptied at activation
    d.EnviaString(std::string(25, 'x'));
    d.EnviaString("fim");
    EXPECT_EQ(LerArquivo(arq), std::string(25, 'x') + "fim");
    // The 25 bytes go out as 10 + 10 + 5, giving two lines for 10 and one for 5. "fim" goes as a
    // single chunk of 3, which is not counted here.
    EXPECT_EQ(std::count(log.begin(), log.end(), "  BytesToSend:10"), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "  BytesToSend:5"), 1);
    d.Desativar();
    // What is printed to a file is its user's alone: a new file is made so,
    // and one others could read (written by hand, or by an older version)
    // is closed to them. A link or a file another user put there is refused
    // with its cause: neither written through nor replaced.
    const fs::path caixa = t.caminho / "impressora-caixa.txt";
    std::vector<std::string> recusas;
    // recusas gets one message for each time the lambda is called.
    ConfereAberturaPrivada(caixa, [&] {
        TFiscDevice f;
        f.SetPorta("FILE:" + caixa.string());
        recusas.push_back(Erro([&] {
            f.Ativar();
            f.EnviaString("fechamento");
            f.Desativar();
        }));
    });
    const std::string porta = "Porta " + caixa.string();
    std::vector<std::string> esperadas = {"(nenhum erro)", "(nenhum erro)"};
    // The two refusals are expected only when running as root; otherwise only the two successful
    // openings are listed.
    if (geteuid() == 0) {
        esperadas.push_back(porta + " é um link de outro usuário; indique o arquivo em si");
        esperadas.push_back(porta + " é um arquivo de outro usuário");
    }
    EXPECT_EQ(recusas, esperadas);

    // A folder or a device node named as a file is refused, and left alone.
    for (std::string alvo : {t.caminho.string(), std::string("/dev/null")}) {
        TFiscDevice f;
        f.SetPorta("FILE:" + alvo);
        EXPECT_EQ(Erro([&] { f.Ativar(); }), "Porta " + alvo + " não é um arquivo comum");
        EXPECT_TRUE(fs::exists(alvo));
    }
}

// The printer's log (what was sent, with the closings' figures) is added to
// only in a file of this user closed to others; a link or a file another
// user put at its name gets nothing.
TEST(FiscDevice, TheLogIsWrittenOnlyInAFileOfThisUser) {
    PastaTemp t;
    const fs::path log = t.caminho / "impressora.log";
    // The log writer is held to the same private-opening checks as the file port.
    ConfereAberturaPrivada(log, [&] { TFiscArquivoLog().Anexar(log.string(), "ESC @"); });
}

TEST(FiscDevice, MissingDevicesAndRegularFilesAsDevicesAreClearErrors) {
    PastaTemp t;
    fs::path arq = t.caminho / "lp0";
    std::ofstream(arq) << "conteudo";
    struct {
        std::string porta;
        T tipo;
        std::string erro;
    } casos[] = {{"/dev/ttyUSB97", T::dtSerial, "Porta /dev/ttyUSB97 não encontrada"},
                 {"/dev/lp97", T::dtParallel, "Porta /dev/lp97 não encontrada"},
                 {"/dev/usb/lp97", T::dtUSB, "Erro 00000002 ao abrir o Porta USB /dev/usb/lp97"},
                 {"USB:" + arq.string(), T::dtUSB, "Porta " + arq.string() + " não é um dispositivo"},
                 {arq.string(), T::dtSerial, "Porta " + arq.string() + " não é um dispositivo"}};
    for (auto& c : casos) {
        TFiscDevice d;
        d.SetPorta(c.porta);
        // The kind is forced so that the regular file is treated as a serial device, not as a file
        // port.
        d.SetDeviceType(c.tipo);
        EXPECT_EQ(Erro([&] { d.Ativar(); }), c.erro);
        EXPECT_FALSE(d.Ativo());
    }
    // Failed activations must not create the device nodes they looked for.
    EXPECT_FALSE(fs::exists("/dev/ttyUSB97"));
    EXPECT_FALSE(fs::exists("/dev/lp97"));
    EXPECT_FALSE(fs::exists("/dev/usb/lp97"));
    // The regular file tried as a device is left untouched.
    EXPECT_EQ(LerArquivo(arq), "conteudo");
}

TEST(FiscDevice, PositionedPrinting) {
    PastaTemp t;
    fs::path arq = t.caminho / "pos.prn";
    TFiscDevice d;
    d.SetPorta("FILE:" + arq.string());
    d.Ativar();
    d.ImprimePos(2, 5, "abc");
    d.ImprimePos(2, 1, "d");
    d.ImprimePos(1, 0, "e");
    d.ImprimePos(-1, 0, "x");
    // the form feed returns to the first line; the column is still the old one
    EXPECT_EQ(LerArquivo(arq), "\n\n     abc\r d\x0C\n\re");
}

// ---- serial line over a pseudo-terminal pair ------------------------------------

class ParSerial : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipped when socat is not installed; socat is used to make a linked pair of
        // pseudo-terminals.
        if (std::system("command -v socat >/dev/null 2>&1") != 0) GTEST_SKIP() << "socat não está instalado";
        a_ = (t_.caminho / "ttyA").string();
        b_ = (t_.caminho / "ttyB").string();
        pid_ = ::fork();
        if (pid_ == 0) {
            // Raw mode with echo off lets bytes pass unchanged between the pair. ttyA is the
            // device's side and ttyB is the test's side.
            std::string l1 = "pty,raw,echo=0,link=" + a_, l2 = "pty,raw,echo=0,link=" + b_;
            ::execlp("socat", "socat", l1.c_str(), l2.c_str(), nullptr);
            ::_exit(127);
        }
        // socat creates the links asynchronously, so the test waits until both exist.
        ASSERT_TRUE(EsperaQue([&] { return fs::exists(a_) && fs::exists(b_); }));
        // Opened non-blocking so that LeOutro can poll without hanging when nothing has arrived.
        outro_ = ::open(b_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(outro_, 0);
    }
    void TearDown() override {
        if (outro_ >= 0) ::close(outro_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Makes up to 300 reads, sleeping 5 ms after each empty or failed one, and stops once n bytes
    // are gathered. Whatever has arrived by then is returned.
    std::string LeOutro(size_t n) {
        std::string r;
        for (int i = 0; i < 300 && r.size() < n; ++i) {
            char buf[512];
            ssize_t k = ::read(outro_, buf, sizeof buf);
            if (k > 0) r.append(buf, size_t(k));
            else std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return r;
    }
    void Configura(TFiscDevice& d) {
        d.SetPorta(a_);
        // A path inside the temporary folder would otherwise be classified as a file port, so
        // serial is forced.
        d.SetDeviceType(T::dtSerial);
    }
    PastaTemp t_;
    std::string a_, b_;
    pid_t pid_ = -1;
    int outro_ = -1;
};

TEST_F(ParSerial, BytesAndLineSettingsArriveAsSent) {
    TFiscDevice d;
    Configura(d);
    d.SetParamsString("BAUD=19200 DATA=7 PARITY=E STOP=2 HANDSHAKE=RTS/CTS");
    d.Ativar();
    std::string todos;
    // All 256 byte values check that the line is raw: no CR translation and no XON/XOFF bytes
    // swallowed.
    for (int i = 0; i < 256; ++i) todos += char(i);
    d.EnviaString(todos);
    EXPECT_EQ(LeOutro(256), todos);

    // The line settings belong to the terminal, not to the driver's descriptor, so a second
    // descriptor on ttyA can read them back.
    int fd = ::open(a_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios tt{};
    ASSERT_EQ(::tcgetattr(fd, &tt), 0);
    ::close(fd);
    // A pseudo-terminal always reports 8 data bits without parity (the
    // kernel forces them); speed, stop bits and flow control are kept.
    EXPECT_EQ(cfgetospeed(&tt), speed_t(B19200));
    EXPECT_TRUE(tt.c_cflag & CSTOPB);
    EXPECT_TRUE(tt.c_cflag & CRTSCTS);
    // Software flow control stays off because SOFTFLOW was not given.
    EXPECT_FALSE(tt.c_iflag & IXON);

    ASSERT_EQ(::write(outro_, "\x12OK\r", 4), 4);
    // A count of 1 returns exactly one byte, leaving "OK\r" unread.
    EXPECT_EQ(d.LeString(1000, 1), "\x12");
    // Reads up to the terminator and returns the text without it.
    EXPECT_EQ(d.LeString(1000, 0, "\r"), "OK");
    EXPECT_EQ(d.LeString(100, 0, "\r"), "");  // a terminator that never comes
}

// These settings are accepted by SetParamsString but have no termios equivalent. They are refused
// only at Ativar, and the device stays inactive.
TEST_F(ParSerial, SettingsWithoutATermiosFormAreRefused) {
    struct {
        const char* params;
        const char* erro;
    } casos[] = {{"STOP=1,5", "1,5 bits de parada não é suportado pela porta serial"},
                 {"BAUD=12345", "Velocidade 12345 não suportada pela porta serial"},
                 {"DATA=9", "Bits de dados 9 não suportados pela porta serial"},
                 {"HANDSHAKE=DTR/DSR", "Controle de fluxo DTR/DSR não é suportado pela porta serial"}};
    for (auto& c : casos) {
        TFiscDevice d;
        Configura(d);
        d.SetParamsString(c.params);
        EXPECT_EQ(Erro([&] { d.Ativar(); }), c.erro);
        EXPECT_FALSE(d.Ativo());
    }
}

// ---- TCP --------------------------------------------------------------------------

TEST(FiscDeviceTCP, SendsReadsAndReportsPeerFailures) {
    TImpressoraTCPFalsa falsa;
    // The fake printer's status byte 0x16 is what the status request sent below is expected to
    // read back.
    falsa.DefinirStatus(1, 0x16);
    TFiscDevice d;
    d.SetPorta(falsa.PortaTexto());
    d.Ativar();
    d.EnviaString("cupom\n");
    d.EnviaString(std::string("\x10\x04\x01", 3));
    EXPECT_EQ(d.LeString(1000, 1), "\x16");
    EXPECT_EQ(d.LeString(100, 1), "");  // nothing more: empty after the time-out
    // 6 bytes of "cupom\n" plus 3 of the request make 9.
    ASSERT_TRUE(falsa.Aguardar(9));
    EXPECT_EQ(falsa.Recebido(), std::string("cupom\n\x10\x04\x01", 9));
    d.Desativar();
}

TEST(FiscDeviceTCP, RefusedConnectionAndTimeOut) {
    // A port nobody listens on: refused.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t t = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &t);
    int porta = ntohs(a.sin_port);
    ::close(s);
    TFiscDevice d;
    d.SetPorta("TCP:127.0.0.1:" + std::to_string(porta));
    EXPECT_EQ(Erro([&] { d.Ativar(); }),
              "Não foi possível conectar em 127.0.0.1:" + std::to_string(porta) + ": " + std::strerror(ECONNREFUSED));

    // A listener whose queue is full and never accepts: the connection times out.
    int l = ::socket(AF_INET, SOCK_STREAM, 0);
    a.sin_port = 0;
    ASSERT_EQ(::bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::listen(l, 0);
    t = sizeof a;
    ::getsockname(l, reinterpret_cast<sockaddr*>(&a), &t);
    std::vector<int> presos;
    for (int i = 0; i < 8; ++i) {
        int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
        presos.push_back(c);
    }
    // Gives the queued handshakes time to complete before the device tries to connect.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    TFiscDevice lento;
    lento.SetPorta("TCP:127.0.0.1:" + std::to_string(ntohs(a.sin_port)));
    lento.SetTimeOutMilissegundos(300);
    EXPECT_EQ(Erro([&] { lento.Ativar(); }), "Tempo esgotado ao conectar em 127.0.0.1:" + std::to_string(ntohs(a.sin_port)));
    for (int c : presos) ::close(c);
    ::close(l);
}

TEST(FiscDeviceTCP, PeerClosingIsASendError) {
    int l = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::listen(l, 1);
    socklen_t t = sizeof a;
    ::getsockname(l, reinterpret_cast<sockaddr*>(&a), &t);
    // The peer accepts and closes at once. join guarantees the close has happened before the
    // device reads or sends.
    std::thread fecha([l] { ::close(::accept(l, nullptr, nullptr)); });
    TFiscDevice d;
    d.SetPorta("TCP:127.0.0.1:" + std::to_string(ntohs(a.sin_port)));
    d.Ativar();
    fecha.join();
    // The peer's close reads as empty rather than as an error.
    EXPECT_EQ(d.LeString(200), "");
    std::string erro = Erro([&] {
        // The first sends can still succeed because the kernel buffers them. Repeating for up to
        // about 500 ms lets a later send meet the closed connection and throw.
        for (int i = 0; i < 50; ++i) {
            d.EnviaString("dados");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    EXPECT_TRUE(erro.starts_with("Erro ao enviar dados para a porta: TCP:127.0.0.1:")) << erro;
    ::close(l);
}

// ---- USB discovery ----------------------------------------------------------------

class Usb : public ::testing::Test {
protected:
    void SetUp() override {
        // The API reads the fake sysfs tree instead of the real one, and only POS printers are
        // kept.
        sysfs_.Vinte();
        api_.RaizSysfs = sysfs_.Raiz();
        api_.HardwareType = TFiscUSBHardwareType::htPOSPrinter;
    }
    TSysfsFalso sysfs_;
    TFiscUSBWinDeviceAPI api_;
};

TEST_F(Usb, FindsPrintersAndNamesThemFromTheTable) {
    EXPECT_EQ(api_.FindUSBPrinters(), 8);
    std::vector<std::string> nomes;
    for (int i = 0; i < api_.DeviceList.Count(); ++i) nomes.push_back(api_.DeviceList[i].DeviceName());
    // Known ids are named from the built-in table. Serial adapters show their tty node in
    // parentheses.
    EXPECT_EQ(nomes, (std::vector<std::string>{"Epson, TM-T20", "Tec Toy,Q4", "1234, abcd",
                                               "Prolific Technology Inc. USB-Serial Controller (/dev/ttyUSB0)",
                                               "Daruma DR800 (/dev/ttyACM0)", "Custom, Q3X", "Sunmi, NT312",
                                               "Bematech MP-5100 TH"}));
    const TFiscUSBWinDevice& epson = api_.DeviceList[0];
    EXPECT_EQ(epson.DeviceInterface, "/dev/usb/lp0");
    EXPECT_EQ(epson.DeviceKind(), TFiscUSBHardwareType::htPOSPrinter);
    EXPECT_EQ(epson.FiscProtocol(), 1);
    EXPECT_EQ(api_.DeviceList[1].FiscProtocol(), 10);
    // Every kind when no filter is set: the label printer comes too.
    api_.HardwareType = TFiscUSBHardwareType::htUnknown;
    // htUnknown applies no kind filter, so the label printer is listed too, giving 9.
    EXPECT_EQ(api_.FindUSBPrinters(), 9);
    EXPECT_EQ(api_.DeviceList[api_.DeviceList.FindDeviceByDescription("zebra")].DeviceKind(),
              TFiscUSBHardwareType::htLabelPrinter);
}

TEST_F(Usb, TheOverrideFileReplacesTheBuiltInTable) {
    PastaTemp t;
    fs::path ini = t.caminho / "FiscUSBID.ini";
    // Saved by a Windows editor: a byte-order mark before the first section.
    std::ofstream(ini) << "\xEF\xBB\xBF[Vendors]\n1234=Fabricante Novo\n[1234]\nABCD=Modelo X;1;2\n";
    // The override file replaces the built-in table. Its leading byte-order mark must be skipped
    // for [Vendors] to be recognised.
    api_.DeviceList.Database.SetFileName(ini.string());
    api_.FindUSBPrinters();
    // Epson has no entry in the override, so the device's own name is shown.
    EXPECT_EQ(api_.DeviceList[0].DeviceName(), "EPSON TM-T20");  // unknown now: its own name
    EXPECT_EQ(api_.DeviceList[2].DeviceName(), "Fabricante Novo, Modelo X");
    // Protocol 2 comes from the entry's last field, "Modelo X;1;2".
    EXPECT_EQ(api_.DeviceList[2].FiscProtocol(), 2);
    // A missing override file is refused when it is set, not when devices are searched.
    EXPECT_EQ(Erro([&] { api_.DeviceList.Database.SetFileName((t.caminho / "falta.ini").string()); }),
              "Arquivo: " + (t.caminho / "falta.ini").string() + " não encontrado");
    // Vendor ids must be hexadecimal; the g makes 12g4 invalid.
    EXPECT_EQ(Erro([&] { api_.DeviceList.New("12g4", "0001"); }), "VendorID inválido [12g4]");
}

TEST_F(Usb, PortsFindTheirDeviceAndSerialAdaptersMoveThePort) {
    struct {
        const char* porta;
        TFiscUSBHardwareType tipo;
        int protocolo;
        const char* portaFinal;
    } casos[] = {{"USB", TFiscUSBHardwareType::htPOSPrinter, 1, "USB"},
                 {"USB:Tec Toy", TFiscUSBHardwareType::htPOSPrinter, 10, "USB:Tec Toy"},
                 {"/dev/usb/lp2", TFiscUSBHardwareType::htUnknown, 0, "/dev/usb/lp2"},
                 {"USB:Daruma DR800", TFiscUSBHardwareType::htPOSPrinter, 3, "/dev/ttyACM0"},
                 {"/dev/ttyACM0", TFiscUSBHardwareType::htPOSPrinter, 3, "/dev/ttyACM0"},
                 {"COM1", TFiscUSBHardwareType::htPOSPrinter, 0, "COM1"}};
    for (auto& c : casos) {
        TFiscDevice d;
        d.DeviceUSB().API.RaizSysfs = sysfs_.Raiz();
        d.DeviceUSB().API.HardwareType = TFiscUSBHardwareType::htPOSPrinter;
        d.SetPorta(c.porta);
        TFiscUSBHardwareType tipo = TFiscUSBHardwareType::htPOSPrinter;
        // Starts at -1 so that a case leaving the protocol untouched would fail.
        int protocolo = -1;
        d.DetectarTipoEProtocoloDispositivoUSB(tipo, protocolo);
        EXPECT_EQ(protocolo, c.protocolo) << c.porta;
        EXPECT_EQ(tipo, c.tipo) << c.porta;
        EXPECT_EQ(d.Porta(), c.portaFinal);
    }
    TFiscDevice d;
    d.DeviceUSB().API.RaizSysfs = sysfs_.Raiz();
    d.SetPorta("USB:Ninguem");
    EXPECT_EQ(Erro([&] { d.Ativar(); }), "Erro, dispositivo [Ninguem] não encontrado");
    d.SetPorta("USB:Sunmi");
    // A USB printer with neither a /dev/usb/lp nor a serial node is refused by name.
    EXPECT_EQ(Erro([&] { d.Ativar(); }), "Impressora USB Sunmi, NT312 sem porta de impressão do sistema (/dev/usb/lp "
                                         "ou serial): acesso direto ao USB não disponível");
}
