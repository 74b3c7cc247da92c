/*
 * Front end for a fiscal printing device that picks a driver by port type, forwards reads and
 * writes to it and logs each call. The constructor creates one driver per TFiscDeviceType in enum
 * order, and Driver indexes that list. SetPorta normalizes the name and deduces the type, then
 * SetDeviceType checks the type against the port and switches FDriver. Ativar and Desativar track
 * FAtivo, and the port cannot change while it is set. Serial settings round-trip as text through
 * SetParamsString and DeviceToString. ImprimePos tracks the line and column so it can place text
 * with newlines, a carriage return, spaces and a form feed.
 */
#include "printing/device/FiscDevice.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "fiscal/base/FiscStrUtil.h"
#include "platform/Exception.h"
#include "printing/device/FiscDeviceBlueTooth.h"
#include "printing/device/FiscDeviceHook.h"
#include "printing/device/FiscDeviceLPT.h"
#include "printing/device/FiscDeviceRaw.h"
#include "printing/device/FiscDeviceSerial.h"
#include "printing/device/FiscDeviceTCP.h"
#include "printing/device/FiscDeviceWinUSB.h"

namespace {

// Indexed by int(TFiscDeviceType), so the order must match the enum; Ativar drops the leading "dt"
// when logging.
const char* const NomesTipo[] = {"dtNenhum", "dtFile", "dtSerial", "dtParallel", "dtTCP",
                                  "dtRawPrinter", "dtHook", "dtUSB", "dtBlueTooth"};

bool Comeca(const std::string& upper, const char* prefixo) { return upper.starts_with(prefixo); }

const char* LetraParidade(TFiscSerialParity p) {
    // This order matches TFiscSerialParity and the "NOEMS" string parsed in SetParamsString.
    static const char* const letras[] = {"N", "O", "E", "M", "S"};
    return letras[int(p)];
}

const char* TextoStop(TFiscSerialStop s) {
    static const char* const textos[] = {"1", "1,5", "2"};
    return textos[int(s)];
}

const char* TextoHandShake(TFiscHandShake h) {
    // No handshake is written as empty text, which SetParamsString reads back as hsNenhum.
    static const char* const textos[] = {"", "XON/XOFF", "RTS/CTS", "DTR/DSR"};
    return textos[int(h)];
}

// The whole text must be a number: "9600" gives 9600, while "12X" stops after two characters and
// throws, as does an empty value.
int LerNumero(const std::string& chave, const std::string& valor) {
    try {
        size_t fim = 0;
        int n = std::stoi(valor, &fim);
        if (fim == valor.size()) return n;
    } catch (const std::exception&) {
    }
    throw Exception("Parâmetro inválido: " + chave + "=" + valor);
}

// Whether the n-th /dev/ttyS has a serial port behind it.
bool TemPortaSerial(int n) {
    // O_NONBLOCK keeps the probe open from waiting on the line.
    int fd = ::open(("/dev/ttyS" + std::to_string(n)).c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    serial_struct s{};
    // The node can exist with no hardware behind it; a serial type of PORT_UNKNOWN means there is
    // no port.
    bool tem = ::ioctl(fd, TIOCGSERIAL, &s) == 0 && s.type != PORT_UNKNOWN;
    ::close(fd);
    return tem;
}

} // namespace

std::string NomeDeviceType(TFiscDeviceType tipo) { return NomesTipo[int(tipo)]; }

TFiscDevice::TFiscDevice() {
    // Driver(tipo) indexes this vector by the enum value, so the push order follows the enum;
    // dtFile and dtParallel each get an LPT driver, and FDriver starts at the dtNenhum entry.
    FDrivers.push_back(std::make_unique<TFiscDeviceClass>(*this));
    FDrivers.push_back(std::make_unique<TFiscDeviceLPT>(*this));
    FDrivers.push_back(std::make_unique<TFiscDeviceSerial>(*this));
    FDrivers.push_back(std::make_unique<TFiscDeviceLPT>(*this));
    FDrivers.push_back(std::make_unique<TFiscDeviceTCP>(*this));
    FDrivers.push_back(std::make_unique<TFiscDeviceRaw>(*this));
    FDrivers.push_back(std::make_unique<TFiscDeviceHook>(*this));
    auto usb = std::make_unique<TFiscDeviceWinUSB>(*this);
    // Non-owning pointer kept for SetArqLOG, the USB port listing and detection; the vector owns
    // the driver.
    FUSB = usb.get();
    FDrivers.push_back(std::move(usb));
    FDrivers.push_back(std::make_unique<TFiscDeviceBlueTooth>(*this));
    FDriver = FDrivers.front().get();
}

TFiscDevice::~TFiscDevice() {
    GravaLog("Destroy");
    if (FAtivo) FDriver->Desconectar(true);
}

TFiscDeviceClass& TFiscDevice::Driver(TFiscDeviceType tipo) { return *FDrivers[size_t(tipo)]; }

void TFiscDevice::GravaLog(const std::string& AString, bool Traduz) {
    // With no log file and no callback set, nothing is formatted.
    if (FArqLOG.empty() && !OnGravarLog) return;
    std::string linha = Traduz ? BytesLegiveis(AString) : AString;
    bool tratado = false;
    // The callback can set tratado to keep the line out of the file.
    if (OnGravarLog) OnGravarLog(linha, tratado);
    if (!tratado && !FArqLOG.empty()) FLog.Anexar(FArqLOG, "-- " + DataHoraLog() + " " + linha);
}

void TFiscDevice::DoException(const std::exception& e) {
    GravaLog(std::string("Exception: ") + e.what());
    // The bare throw rethrows the exception being handled, so this may only be called inside a
    // catch block.
    throw;
}

void TFiscDevice::SetArqLOG(const std::string& arquivo) {
    FArqLOG = arquivo;
    // The USB API writes to the same log file.
    FUSB->API.LogFile = arquivo;
}

TFiscDeviceType TFiscDevice::DeduzirTipoPorta(const std::string& APorta) {
    // Checks run in order and the first match wins; prefixes are compared upper-cased, /dev paths
    // as given. "com3" gives dtSerial and "notas.txt" gives dtFile; a bare name with no slash or
    // space that is an existing queue gives dtRawPrinter. Other text containing a slash gives
    // dtFile, and anything else gives dtNenhum.
    std::string u = fiscstr::Upper(APorta);
    TFiscDeviceType t = TFiscDeviceType::dtNenhum;
    if (APorta == "*") t = TFiscDeviceType::dtRawPrinter;
    else if (Comeca(u, "NULL")) t = TFiscDeviceType::dtNenhum;
    else if (Comeca(u, "TCP:")) t = TFiscDeviceType::dtTCP;
    else if (Comeca(u, "RAW:")) t = TFiscDeviceType::dtRawPrinter;
    else if (Comeca(u, "BTH:")) t = TFiscDeviceType::dtBlueTooth;
    else if (u.ends_with(".TXT") || Comeca(u, "FILE:")) t = TFiscDeviceType::dtFile;
    else if (Comeca(u, "LPT") || APorta.starts_with("/dev/lp")) t = TFiscDeviceType::dtParallel;
    else if (Comeca(u, "COM") || APorta.starts_with("/dev/ttyS") || APorta.starts_with("/dev/ttyUSB") ||
             APorta.starts_with("/dev/ttyACM"))
        t = TFiscDeviceType::dtSerial;
    else if (Comeca(u, "DLL")) t = TFiscDeviceType::dtHook;
    else if (Comeca(u, "USB") || APorta.starts_with("/dev/usb/lp")) t = TFiscDeviceType::dtUSB;
    else if (!APorta.empty() && APorta.find_first_of("/\\ ") == std::string::npos &&
             TFiscDeviceRaw::ExisteFila(APorta))
        t = TFiscDeviceType::dtRawPrinter;
    else if (APorta.find_first_of("/\\") != std::string::npos) t = TFiscDeviceType::dtFile;
    if (TemArqLog()) GravaLog("  " + NomeDeviceType(t));
    return t;
}

void TFiscDevice::SetPorta(const std::string& APorta) {
    // Compared before trimming, so " COM1" counts as a different port from "COM1".
    if (APorta == FPorta) return;
    GravaLog("SetPorta(" + APorta + ")");
    if (FAtivo) throw Exception("Não é possível mudar a Porta com o Dispositivo Ativo");
    std::string p = fiscstr::Trim(APorta);
    std::string u = fiscstr::Upper(p);
    // COM and LPT names are stored upper-cased, which CaminhoDispositivo needs; other names keep
    // their case.
    FPorta = Comeca(u, "LPT") || Comeca(u, "COM") ? u : p;
    SetDeviceType(DeduzirTipoPorta(FPorta));
}

void TFiscDevice::SetDeviceType(TFiscDeviceType tipo) {
    if (tipo == FDeviceType) return;
    GravaLog("SetDeviceType(" + NomeDeviceType(tipo) + ")");
    // An explicit type must agree with the port: file and serial accept each other, none and
    // parallel accept any port, and the rest must match exactly.
    TFiscDeviceType daPorta = DeduzirTipoPorta(FPorta);
    bool confere = true;
    switch (tipo) {
    case TFiscDeviceType::dtFile:
    case TFiscDeviceType::dtSerial:
        confere = daPorta == TFiscDeviceType::dtFile || daPorta == TFiscDeviceType::dtSerial;
        break;
    case TFiscDeviceType::dtNenhum:
    case TFiscDeviceType::dtParallel: break;
    default: confere = daPorta == tipo;
    }
    if (!confere) throw Exception("Tipo de dispositivo informado não condiz com o valor da Porta");
    FDeviceType = tipo;
    // FDriver changes only after the check passes.
    FDriver = &Driver(tipo);
}

void TFiscDevice::Ativar() {
    if (FAtivo) return;
    GravaLog("Ativar - Porta " + NomeDeviceType(FDeviceType).substr(2) + ": " + FPorta);
    try {
        // An empty port always fails, and dtNenhum also needs the port to start with NULL.
        if (FPorta.empty() ||
            (FDeviceType == TFiscDeviceType::dtNenhum && !fiscstr::Upper(FPorta).starts_with("NULL")))
            throw Exception("Porta não definida");
        FDriver->Conectar(FPorta, FTimeOutMilissegundos);
    } catch (const std::exception& e) {
        // DoException rethrows, so FAtivo stays false when connecting fails.
        DoException(e);
    }
    FAtivo = true;
}

void TFiscDevice::Desativar() {
    if (!FAtivo) return;
    GravaLog("Desativar");
    FDriver->Desconectar(true);
    FAtivo = false;
}

void TFiscDevice::SetTimeOutMilissegundos(int ms) {
    GravaLog("SetTimeOutMilissegundos(" + std::to_string(ms) + ")");
    FTimeOutMilissegundos = ms;
    FDriver->SetTimeOutMilissegundos(ms);
}

// Reported in whole seconds, rounded down with a minimum of 1: 2500 ms gives 2 and 400 ms gives 1.
int TFiscDevice::TimeOut() const { return std::max(FTimeOutMilissegundos / 1000, 1); }

void TFiscDevice::SetTimeOut(int segundos) {
    GravaLog("SetTimeOut(" + std::to_string(segundos) + ")");
    // Values below one second become one: 0 gives 1000 ms.
    SetTimeOutMilissegundos(std::max(segundos, 1) * 1000);
}

int TFiscDevice::MaxBandwidth() { return FDriver->GetMaxSendBandwidth(); }

void TFiscDevice::SetMaxBandwidth(int valor) {
    GravaLog("SetMaxBandwidth(" + std::to_string(valor) + ")");
    FDriver->SetMaxSendBandwidth(valor);
}

std::string TFiscDevice::NomeDocumento() const { return FNomeDocumento.empty() ? "TFiscDevice" : FNomeDocumento; }

void TFiscDevice::SetNomeDocumento(const std::string& nome) {
    GravaLog("SetNomeDocumento(" + nome + ")");
    FNomeDocumento = fiscstr::Trim(nome);
}

void TFiscDevice::EnviaString(const std::string& AString) {
    GravaLog("EnviaString(" + BytesLegiveis(AString) + ")");
    try {
        // Here, driver errors are logged before being rethrown; the read and byte calls pass them
        // through unlogged.
        FDriver->EnviaString(AString);
    } catch (const std::exception& e) {
        DoException(e);
    }
}

void TFiscDevice::EnviaByte(std::uint8_t AByte) {
    GravaLog("EnviaByte(" + std::to_string(AByte) + ")");
    FDriver->EnviaByte(AByte);
}

std::string TFiscDevice::LeString(int ATimeOutMilissegundos, int NumBytes, const std::string& Terminador) {
    // A timeout below 1 means the device default.
    int ms = ATimeOutMilissegundos < 1 ? FTimeOutMilissegundos : ATimeOutMilissegundos;
    GravaLog("LeString(" + std::to_string(ms) + ", " + std::to_string(NumBytes) + ", " + BytesLegiveis(Terminador) +
             ")");
    std::string r = FDriver->LeString(ms, NumBytes, Terminador);
    GravaLog("  " + BytesLegiveis(r));
    return r;
}

std::uint8_t TFiscDevice::LeByte(int ATimeOutMilissegundos) {
    int ms = ATimeOutMilissegundos < 1 ? FTimeOutMilissegundos : ATimeOutMilissegundos;
    GravaLog("LeByte(" + std::to_string(ms) + ")");
    std::uint8_t b = FDriver->LeByte(ms);
    GravaLog("  " + std::to_string(b));
    return b;
}

void TFiscDevice::Limpar() {
    GravaLog("Limpar");
    FDriver->Limpar();
}

int TFiscDevice::BytesParaLer() {
    int n = FDriver->BytesParaLer();
    GravaLog("BytesParaLer: " + std::to_string(n));
    return n;
}

bool TFiscDevice::PedirPermissoes() {
    GravaLog("PedirPermissoes");
    return FDriver->PedirPermissoes();
}

bool TFiscDevice::EmLinha(int ATimeOutSegundos) {
    GravaLog("EmLinha(" + std::to_string(ATimeOutSegundos) + ")");
    // Seconds become milliseconds, with a minimum of one second.
    return FDriver->EmLinha(std::max(ATimeOutSegundos, 1) * 1000);
}

// Ports are appended in the order USB, serial, raw; the list is not cleared first.
void TFiscDevice::AcharPortas(std::vector<std::string>& lista) {
    AcharPortasUSB(lista);
    AcharPortasSeriais(lista);
    AcharPortasRAW(lista);
}

void TFiscDevice::AcharPortasUSB(std::vector<std::string>& lista) {
    GravaLog("AcharPortasUSB");
    TFiscUSBWinDeviceAPI& api = FUSB->API;
    api.FindUSBPrinters();
    // Each one is listed as "USB:" plus its name, which DeduzirTipoPorta maps to dtUSB.
    for (int i = 0; i < api.DeviceList.Count(); ++i) lista.push_back("USB:" + api.DeviceList[i].DeviceName());
}

void TFiscDevice::AcharPortasSeriais(std::vector<std::string>& lista, int UltimaPorta) {
    // ttyS0 onward are listed as COM1 onward, the reverse of the CaminhoDispositivo mapping.
    for (int n = 0; n < UltimaPorta; ++n)
        if (TemPortaSerial(n)) lista.push_back("COM" + std::to_string(n + 1));
    std::vector<std::string> adaptadores;
    std::error_code erro;
    // The error_code overload lets an unreadable /dev yield no adapters instead of throwing.
    for (const auto& e : std::filesystem::directory_iterator("/dev", erro)) {
        std::string nome = e.path().filename().string();
        if (nome.starts_with("ttyUSB") || nome.starts_with("ttyACM")) adaptadores.push_back(e.path().string());
    }
    // The sort is by text, so ttyACM comes before ttyUSB and ttyUSB10 comes before ttyUSB2.
    std::sort(adaptadores.begin(), adaptadores.end());
    lista.insert(lista.end(), adaptadores.begin(), adaptadores.end());
}

void TFiscDevice::AcharPortasRAW(std::vector<std::string>& lista) {
    for (const std::string& f : TFiscDeviceRaw::Filas()) lista.push_back("RAW:" + f);
}

void TFiscDevice::DetectarTipoEProtocoloDispositivoUSB(TFiscUSBHardwareType& TipoHardware, int& ProtocoloFisc) {
    // The protocol is reset to 0, while TipoHardware is left as it was when no device is found.
    ProtocoloFisc = 0;
    if (FDeviceType != TFiscDeviceType::dtSerial && FDeviceType != TFiscDeviceType::dtUSB) return;
    TFiscUSBWinDeviceAPI& api = FUSB->API;
    int i = api.AcharDispositivoDaPorta(FPorta);
    if (i < 0) return;
    const TFiscUSBWinDevice& d = api.DeviceList[i];
    TipoHardware = d.DeviceKind();
    ProtocoloFisc = d.FiscProtocol();
    std::string serial = PortaSerialDoNome(d.DeviceName());
    // A USB device with a serial name moves the port to that name through SetPorta, which
    // re-deduces the type and throws while active.
    if (FDeviceType == TFiscDeviceType::dtUSB && !serial.empty()) SetPorta(serial);
}

std::string TFiscDevice::DeviceToString(bool OnlyException) {
    std::ostringstream s;
    // With OnlyException, items at their default are left out: Baud 19200 with the rest at default
    // gives just "BAUD=19200". HARDFLOW and SOFTFLOW appear only when set.
    auto item = [&](bool padrao, const std::string& texto) {
        if (!OnlyException || !padrao) s << ' ' << texto;
    };
    item(Baud == 9600, "BAUD=" + std::to_string(Baud));
    item(Data == 8, "DATA=" + std::to_string(Data));
    item(Parity == TFiscSerialParity::pNone, std::string("PARITY=") + LetraParidade(Parity));
    item(Stop == TFiscSerialStop::s1, std::string("STOP=") + TextoStop(Stop));
    item(HandShake == TFiscHandShake::hsNenhum, std::string("HANDSHAKE=") + TextoHandShake(HandShake));
    if (HardFlow) s << " HARDFLOW";
    if (SoftFlow) s << " SOFTFLOW";
    int banda = FDriver->GetMaxSendBandwidth();
    item(banda <= 0, "MAXBANDWIDTH=" + std::to_string(banda));
    item(SendBytesCount <= 0, "SENDBYTESCOUNT=" + std::to_string(SendBytesCount));
    item(SendBytesInterval <= 0, "SENDBYTESINTERVAL=" + std::to_string(SendBytesInterval));
    return fiscstr::Trim(s.str());
}

void TFiscDevice::SetParamsString(const std::string& texto) {
    // Defaults are restored first, so keys left out return to them; the maximum bandwidth is not
    // reset.
    Baud = 9600;
    Data = 8;
    Parity = TFiscSerialParity::pNone;
    Stop = TFiscSerialStop::s1;
    HandShake = TFiscHandShake::hsNenhum;
    HardFlow = SoftFlow = false;
    SendBytesCount = SendBytesInterval = 0;
    std::istringstream s(texto);
    // Items are split on whitespace and upper-cased, and a key without '=' gets an empty value:
    // "baud=19200 parity=e stop=1.5" sets Baud 19200, Parity index 2 and Stop s1eMeio.
    for (std::string item; s >> item;) {
        std::string u = fiscstr::Upper(item);
        size_t igual = u.find('=');
        std::string chave = u.substr(0, igual);
        std::string valor = igual == std::string::npos ? std::string() : u.substr(igual + 1);
        if (chave == "BAUD") Baud = LerNumero(chave, valor);
        else if (chave == "DATA") Data = LerNumero(chave, valor);
        else if (chave == "PARITY") {
            static const std::string letras = "NOEMS";
            // Exactly one letter is accepted, and its position in "NOEMS" is the enum value.
            size_t p = valor.size() == 1 ? letras.find(valor[0]) : std::string::npos;
            if (p == std::string::npos) throw Exception("Parâmetro inválido: " + item);
            Parity = TFiscSerialParity(p);
        } else if (chave == "STOP") {
            if (valor == "1") Stop = TFiscSerialStop::s1;
            else if (valor == "1,5" || valor == "1.5") Stop = TFiscSerialStop::s1eMeio;
            else if (valor == "2") Stop = TFiscSerialStop::s2;
            else throw Exception("Parâmetro inválido: " + item);
        } else if (chave == "HANDSHAKE") {
            if (valor.empty()) HandShake = TFiscHandShake::hsNenhum;
            else if (valor == "XON/XOFF") HandShake = TFiscHandShake::hsXON_XOFF;
            else if (valor == "RTS/CTS") HandShake = TFiscHandShake::hsRTS_CTS;
            else if (valor == "DTR/DSR") HandShake = TFiscHandShake::hsDTR_DSR;
            else throw Exception("Parâmetro inválido: " + item);
        } else if (chave == "HARDFLOW") HardFlow = true;
        else if (chave == "SOFTFLOW") SoftFlow = true;
        else if (chave == "MAXBANDWIDTH") SetMaxBandwidth(LerNumero(chave, valor));
        else if (chave == "SENDBYTESCOUNT") SendBytesCount = LerNumero(chave, valor);
        else if (chave == "SENDBYTESINTERVAL") SendBytesInterval = LerNumero(chave, valor);
        else throw Exception("Parâmetro inválido: " + item);
    }
}

void TFiscDevice::Eject() {
    // A form feed is sent and the line count restarts at 0; the column is left as is.
    EnviaString("\x0C");
    FLinha = 0;
}

void TFiscDevice::ImprimePos(int Linha, int Coluna, const std::string& AString) {
    if (AString.empty() || Linha < 0 || Coluna < 0) return;
    // Rows only move forward with newlines, so going back up ejects the page first.
    if (Linha < FLinha) Eject();
    std::string s(size_t(Linha - FLinha), '\n');
    FLinha = Linha;
    if (Coluna < FColuna) {
        s += '\r';
        FColuna = 0;
    }
    s.append(size_t(Coluna - FColuna), ' ');
    EnviaString(s + AString);
    FColuna = Coluna + int(AString.size());
}

void TFiscDevice::Assign(TFiscDevice& Source) {
    // Copies the serial, hook and bandwidth settings; the port, type, timeout and log are not
    // copied.
    Baud = Source.Baud;
    Data = Source.Data;
    Parity = Source.Parity;
    Stop = Source.Stop;
    HandShake = Source.HandShake;
    SoftFlow = Source.SoftFlow;
    HardFlow = Source.HardFlow;
    SendBytesCount = Source.SendBytesCount;
    SendBytesInterval = Source.SendBytesInterval;
    HookAtivar = Source.HookAtivar;
    HookDesativar = Source.HookDesativar;
    HookEnviaString = Source.HookEnviaString;
    HookLeString = Source.HookLeString;
    SetMaxBandwidth(Source.MaxBandwidth());
}
