/*
 * Finds USB printers by walking sysfs and drives the chosen one through its device node with plain
 * descriptor calls. LerSysfs reads the tree into TDispositivoSysfs records, FindUSBPrinters turns
 * them into list entries, and Connect resolves a port text to an entry or a path and opens it
 * non-blocking. SendData, the Receive calls and Purge then work on that handle, reads going
 * through the TFiscLeitorFd buffer, which keeps bytes between calls. DoLog offers each message to
 * the OnLog hook before the log file.
 */
#include "printing/device/FiscUSBWinDeviceAPI.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

#include "fiscal/base/FiscStrUtil.h"
#include "platform/Exception.h"

namespace fs = std::filesystem;

namespace {

// Only the first line, trimmed; an unreadable file gives an empty text.
std::string LerAtributo(const fs::path& arquivo) {
    std::ifstream f(arquivo);
    std::string linha;
    std::getline(f, linha);
    return fiscstr::Trim(linha);
}

std::string CodigoErro(int erro) {
    char buf[16];
    // Errno as eight hex digits, e.g. 13 gives "0000000D".
    std::snprintf(buf, sizeof buf, "%08X", unsigned(erro));
    return buf;
}

// The first entry of `pasta` whose name begins with `prefixo`, or empty.
std::string PrimeiraEntrada(const fs::path& pasta, const std::string& prefixo) {
    std::error_code erro;
    std::vector<std::string> nomes;
    // A missing folder yields no entries, since the error code is filled instead of an exception
    // being raised.
    for (const auto& e : fs::directory_iterator(pasta, erro))
        if (e.path().filename().string().starts_with(prefixo)) nomes.push_back(e.path().filename().string());
    // Sorted so the entry chosen does not depend on the order the directory lists them.
    std::sort(nomes.begin(), nomes.end());
    return nomes.empty() ? std::string() : nomes.front();
}

// One USB device of the sysfs tree and the device nodes of its interfaces.
struct TDispositivoSysfs {
    std::string nome, vid, pid, fabricante, produto, lp, tty;
};

std::vector<TDispositivoSysfs> LerSysfs(const std::string& raiz) {
    fs::path pasta = fs::path(raiz) / "bus/usb/devices";
    std::error_code erro;
    std::vector<std::string> nomes;
    for (const auto& e : fs::directory_iterator(pasta, erro)) nomes.push_back(e.path().filename().string());
    std::sort(nomes.begin(), nomes.end());
    std::vector<TDispositivoSysfs> lista;
    for (const std::string& nome : nomes) {
        // Names with ':' are interfaces and entries without idVendor are not devices; both are
        // skipped here, interfaces being scanned below for their device's nodes.
        if (nome.find(':') != std::string::npos || !fs::exists(pasta / nome / "idVendor", erro)) continue;
        TDispositivoSysfs d{nome, LerAtributo(pasta / nome / "idVendor"), LerAtributo(pasta / nome / "idProduct"),
                            LerAtributo(pasta / nome / "manufacturer"), LerAtributo(pasta / nome / "product"), "", ""};
        for (const std::string& i : nomes) {
            // An interface belongs to the device whose name precedes its ':', e.g. "1-1:1.0" for
            // device "1-1".
            if (!i.starts_with(nome + ":")) continue;
            fs::path interface = pasta / i;
            // The lp node is looked for under usbmisc, then usb; the first one found in any
            // interface is kept.
            for (const char* sub : {"usbmisc", "usb"})
                if (d.lp.empty()) {
                    std::string lp = PrimeiraEntrada(interface / sub, "lp");
                    if (!lp.empty()) d.lp = "/dev/usb/" + lp;
                }
            if (d.tty.empty()) {
                std::string tty = PrimeiraEntrada(interface / "tty", "tty");
                // Some serial adapters list ttyUSB directly in the interface folder instead of
                // under tty.
                if (tty.empty()) tty = PrimeiraEntrada(interface, "ttyUSB");
                if (!tty.empty()) d.tty = "/dev/" + tty;
            }
        }
        lista.push_back(std::move(d));
    }
    return lista;
}

std::string Amigavel(const TDispositivoSysfs& d) {
    return fiscstr::Trim(d.fabricante + " " + d.produto);
}

void Preencher(TFiscUSBWinDevice& u, const TDispositivoSysfs& d, const char* classe, const std::string& no) {
    u.ClassGUID = classe;
    u.GUID = fiscstr::Lower(d.nome);
    u.DeviceInterface = no;
    u.USBPort = d.nome;
    // E.g. ids "abcd" and "1234" give "usb:vABCDp1234".
    u.HardwareID = "usb:v" + fiscstr::Upper(d.vid) + "p" + fiscstr::Upper(d.pid);
    u.FrendlyName = Amigavel(d);
}

} // namespace

TFiscUSBWinDeviceAPI::TFiscUSBWinDeviceAPI(const std::string& databaseFile) : DeviceList(databaseFile) {}

TFiscUSBWinDeviceAPI::~TFiscUSBWinDeviceAPI() {
    if (FHandle >= 0) ::close(FHandle);
}

void TFiscUSBWinDeviceAPI::DoLog(const std::string& AMessage, bool Translate, bool AddTimeStamp) {
    std::string linha = Translate ? BytesLegiveis(AMessage) : AMessage;
    bool tratado = false;
    // The hook sees the line first; when it marks it handled, or no LogFile is set, no file is
    // written.
    if (OnLog) OnLog(linha, tratado);
    if (tratado || LogFile.empty()) return;
    FLog.Anexar(LogFile, AddTimeStamp ? "-- " + DataHoraLog() + " - " + linha : linha);
}

int TFiscUSBWinDeviceAPI::FindUSBPrinters(TFiscUSBWinDeviceList* ADeviceList) {
    // Without a list the API's own is filled, the one Connect and AcharDispositivoDaPorta search.
    TFiscUSBWinDeviceList& lista = ADeviceList ? *ADeviceList : DeviceList;
    lista.Clear();
    std::vector<TDispositivoSysfs> achados = LerSysfs(RaizSysfs);
    // Printing-class devices with an lp node are added first, then serial-only adapters, and list
    // indexes follow that order.
    for (const auto& d : achados)
        if (!d.lp.empty()) Preencher(lista.New(d.vid, d.pid), d, "usbprint", d.lp);
    for (const auto& d : achados)
        if (d.lp.empty() && !d.tty.empty()) {
            TFiscUSBWinDevice& u = lista.New(d.vid, d.pid);
            Preencher(u, d, "ports", d.tty);
            // The tty path in parentheses is what PortaSerialDoNome and the port matching look
            // for.
            u.FrendlyName += " (" + d.tty + ")";
        }
    return lista.Count() + FindUSBKnownDevices(lista);
}

int TFiscUSBWinDeviceAPI::FindUSBKnownDevices(TFiscUSBWinDeviceList& ADeviceList) {
    int mantidos = 0;
    // The tree is read again; devices already listed are skipped by their sysfs name, which
    // Preencher stored as GUID.
    for (const auto& d : LerSysfs(RaizSysfs)) {
        if (!EhHexadecimal(d.vid) || !EhHexadecimal(d.pid) || ADeviceList.FindDeviceByGUID(d.nome) >= 0) continue;
        // Added first so the table can be consulted through the device, and removed again when it
        // is not kept.
        TFiscUSBWinDevice& u = ADeviceList.New(d.vid, d.pid);
        Preencher(u, d, "usb", d.lp);
        // Kept only when the table names its vendor and, unless HardwareType is htUnknown, its
        // kind matches HardwareType.
        bool tipo = HardwareType == TFiscUSBHardwareType::htUnknown || HardwareType == u.DeviceKind();
        if (tipo && !u.VendorName().empty())
            ++mantidos;
        else
            ADeviceList.Delete(ADeviceList.Count() - 1);
    }
    return mantidos;
}

int TFiscUSBWinDeviceAPI::AcharDispositivoDaPorta(const std::string& APorta) {
    // The list is filled on first use.
    if (DeviceList.Count() == 0) FindUSBPrinters();
    std::string p = fiscstr::Upper(APorta);
    // For "USB:<name>" the four-character prefix is dropped and the name's serial port replaced,
    // so matching survives a port renumbering.
    std::string nome = p.size() > 4 ? fiscstr::Upper(TrocarPortaSerial(APorta.substr(4))) : std::string();
    for (int i = 0; i < DeviceList.Count(); ++i) {
        const TFiscUSBWinDevice& d = DeviceList[i];
        // Three kinds of port text: an lp path compared whole with the device node, a tty or COM
        // name looked up in parentheses in the friendly name, and a USB name matched as the start
        // of the device name; anything else matches nothing.
        if (p.starts_with("/DEV/USB/") ? fiscstr::Upper(d.DeviceInterface) == p
            : p.starts_with("/DEV/TTY") || p.starts_with("COM")
                ? fiscstr::Upper(d.FrendlyName).find("(" + p + ")") != std::string::npos
            : p.starts_with("USB") ? fiscstr::Upper(TrocarPortaSerial(d.DeviceName())).starts_with(nome)
                                   : false)
            return i;
    }
    return -1;
}

void TFiscUSBWinDeviceAPI::SetDeviceIndex(int indice) {
    // The same index does nothing; a new one closes the handle, and any negative index is stored
    // as -1.
    if (indice == FDeviceIndex) return;
    if (indice >= DeviceList.Count())
        throw Exception("Dispositivo USB num: " + std::to_string(indice) + " não existe");
    Close();
    FDeviceIndex = indice < 0 ? -1 : indice;
}

void TFiscUSBWinDeviceAPI::Abrir(const std::string& caminho, const std::string& nome) {
    // Opened non-blocking so SendData and the reader can bound each wait with poll.
    int fd = ::open(caminho.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw Exception("Erro " + CodigoErro(errno) + " ao abrir o Porta USB " + nome);
    struct stat st {};
    // Only character devices are accepted; anything else is closed again and refused.
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        ::close(fd);
        throw Exception("Porta " + nome + " não é um dispositivo");
    }
    FHandle = fd;
}

void TFiscUSBWinDeviceAPI::Connect(const std::string& AInterfaceName) {
    Close();
    std::string nome = fiscstr::Trim(AInterfaceName);
    // Drops "USB" and the one separator after it, e.g. "USB:Name" gives "Name"; "USB" alone gives
    // an empty name, which means the first device.
    if (fiscstr::Upper(nome).starts_with("USB")) nome = nome.size() > 4 ? nome.substr(4) : std::string();
    if (DeviceList.Count() == 0) FindUSBPrinters();
    std::string caminho;
    // An absolute path is opened as given, with no list entry behind it.
    if (nome.starts_with("/")) {
        FDeviceIndex = -1;
        caminho = nome;
    } else {
        // An empty name takes index 0; with an empty list the next check raises before that index
        // is used.
        int i = nome.empty() ? 0 : DeviceList.FindDeviceByDescription(nome);
        if (nome.empty() && DeviceList.Count() == 0) throw Exception("Nenhum dispositivo USB encontrado");
        if (i < 0) throw Exception("Erro, dispositivo [" + nome + "] não encontrado");
        FDeviceIndex = i;
        caminho = DeviceList[i].DeviceInterface;
        // A printer the system gave no printer or serial node: writing to it
        // straight through the USB bus is not available in this system.
        if (caminho.empty())
            throw Exception("Impressora USB " + DeviceList[i].DeviceName() +
                            " sem porta de impressão do sistema (/dev/usb/lp ou serial): acesso direto ao USB não disponível");
    }
    Abrir(caminho, nome.empty() ? caminho : nome);
    // Bytes buffered from a previous connection are dropped.
    FLeitor.Esvaziar();
    // The text is stored as given, not the trimmed name.
    FInterfaceName = AInterfaceName;
}

void TFiscUSBWinDeviceAPI::Close() {
    if (FHandle < 0) return;
    int r = ::close(FHandle);
    // The handle is marked closed before a close error is raised, so a later Close does nothing.
    FHandle = -1;
    std::string nome = std::exchange(FInterfaceName, {});
    if (r != 0) throw Exception("Erro " + CodigoErro(errno) + " ao fechar a Porta USB " + nome);
}

void TFiscUSBWinDeviceAPI::Purge() {
    DoLog("Purge");
    if (FHandle < 0) return;
    DoLog("  RX");
    // Incoming data is discarded, both what is buffered and what is waiting in the descriptor.
    FLeitor.Descartar(FHandle);
    DoLog("  TX");
}

int TFiscUSBWinDeviceAPI::SendData(const std::string& AData, int ATimeout) {
    if (FHandle < 0) throw Exception("Dispositivo USB não está aberto");
    // A time-out of 0 or less falls back to TimeOut.
    int prazo = ATimeout > 0 ? ATimeout : TimeOut;
    size_t enviados = 0;
    while (enviados < AData.size()) {
        // Writes may be partial; the loop continues from where the last one stopped.
        ssize_t n = ::write(FHandle, AData.data() + enviados, AData.size() - enviados);
        if (n > 0) {
            enviados += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN)
            throw Exception("Erro " + CodigoErro(errno) + ", ao enviar " + std::to_string(AData.size()) +
                            " bytes para USB");
        // When the device has no room (EAGAIN), waits for it; each such wait gets the full
        // time-out again.
        pollfd p{FHandle, POLLOUT, 0};
        if (::poll(&p, 1, prazo) <= 0)
            throw Exception("Erro TimeOut, ao enviar " + std::to_string(AData.size()) + " bytes para USB");
    }
    return int(enviados);
}

std::string TFiscUSBWinDeviceAPI::ReceivePacket(int ATimeOut) {
    if (FHandle < 0) throw Exception("Dispositivo USB não está aberto");
    DoLog("ReceivePacket: TimeOut: " + std::to_string(ATimeOut));
    // No count and no terminator: whatever arrives within the time-out.
    std::string r = FLeitor.Le(FHandle, ATimeOut, 0, "");
    if (!r.empty()) DoLog("  Buffer Lido: " + BytesLegiveis(r));
    return r;
}

std::string TFiscUSBWinDeviceAPI::ReceiveNumBytes(int BytesToRead, int ATimeout) {
    // A count below 1 returns empty before the handle is checked, so it never raises.
    if (BytesToRead < 1) return {};
    if (FHandle < 0) throw Exception("Dispositivo USB não está aberto");
    DoLog("ReceiveNumBytes: BytesToRead: " + std::to_string(BytesToRead) + ", TimeOut: " + std::to_string(ATimeout));
    return FLeitor.Le(FHandle, ATimeout, BytesToRead, "");
}

std::string TFiscUSBWinDeviceAPI::ReceiveTerminated(const std::string& ATerminator, int ATimeOut) {
    // An empty terminator returns empty without reading or checking the handle.
    if (ATerminator.empty()) return {};
    if (FHandle < 0) throw Exception("Dispositivo USB não está aberto");
    DoLog("ReceiveTerminated: Terminator: " + BytesLegiveis(ATerminator) + ", TimeOut: " + std::to_string(ATimeOut));
    return FLeitor.Le(FHandle, ATimeOut, 0, ATerminator);
}
