#pragma once
// The printer's port: takes the port text as the settings write it, deduces
// the kind of device, and routes opening, closing, writing and reading to
// the driver of that kind. Keeps the serial settings, the send pacing, the
// time-outs and an optional log of all traffic.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "printing/device/FiscDeviceClass.h"
#include "printing/device/FiscDeviceTipos.h"
#include "printing/device/FiscLog.h"

class TFiscDeviceWinUSB;

class TFiscDevice {
public:
    TFiscDevice();
    ~TFiscDevice();
    TFiscDevice(const TFiscDevice&) = delete;
    TFiscDevice& operator=(const TFiscDevice&) = delete;

    const std::string& Porta() const { return FPorta; }
    void SetPorta(const std::string& APorta);
    TFiscDeviceType DeviceType() const { return FDeviceType; }
    void SetDeviceType(TFiscDeviceType tipo);

    bool Ativo() const { return FAtivo; }
    void SetAtivo(bool valor) { valor ? Ativar() : Desativar(); }
    void Ativar();
    void Desativar();

    int TimeOutMilissegundos() const { return FTimeOutMilissegundos; }
    void SetTimeOutMilissegundos(int ms);
    int TimeOut() const;  // whole seconds, at least 1
    void SetTimeOut(int segundos);
    int MaxBandwidth();
    void SetMaxBandwidth(int valor);
    std::string NomeDocumento() const;
    void SetNomeDocumento(const std::string& nome);
    const std::string& ArqLOG() const { return FArqLOG; }
    void SetArqLOG(const std::string& arquivo);

    int SendBytesCount = 0;
    int SendBytesInterval = 0;

    // The serial line's settings.
    int Baud = 9600;
    int Data = 8;
    TFiscSerialParity Parity = TFiscSerialParity::pNone;
    TFiscSerialStop Stop = TFiscSerialStop::s1;
    TFiscHandShake HandShake = TFiscHandShake::hsNenhum;
    bool SoftFlow = false;
    bool HardFlow = false;

    // The "DLL" port's handlers.
    std::function<void(const std::string& porta, const std::string& params)> HookAtivar;
    std::function<void()> HookDesativar;
    std::function<void(const std::string&)> HookEnviaString;
    std::function<std::string(int timeOut, int numBytes, const std::string& terminador)> HookLeString;

    void EnviaString(const std::string& AString);
    void EnviaByte(std::uint8_t AByte);
    // A time-out below 1 means TimeOutMilissegundos.
    std::string LeString(int ATimeOutMilissegundos = 0, int NumBytes = 0, const std::string& Terminador = "");
    std::uint8_t LeByte(int ATimeOutMilissegundos = 0);
    void Limpar();
    int BytesParaLer();
    bool PedirPermissoes();
    bool EmLinha(int ATimeOutSegundos = 1);

    TFiscDeviceType DeduzirTipoPorta(const std::string& APorta);
    bool IsSerialPort() const { return FDeviceType == TFiscDeviceType::dtSerial; }
    bool IsParallelPort() const { return FDeviceType == TFiscDeviceType::dtParallel; }
    bool IsTCPPort() const { return FDeviceType == TFiscDeviceType::dtTCP; }
    bool IsRawPort() const { return FDeviceType == TFiscDeviceType::dtRawPrinter; }
    bool IsTXTFilePort() const { return FDeviceType == TFiscDeviceType::dtFile; }
    bool IsDLLPort() const { return FDeviceType == TFiscDeviceType::dtHook; }
    bool IsUSBPort() const { return FDeviceType == TFiscDeviceType::dtUSB; }

    // Port lists for a settings screen: USB printers, serial ports, print queues.
    void AcharPortas(std::vector<std::string>& lista);
    void AcharPortasUSB(std::vector<std::string>& lista);
    // "COMn" for each of /dev/ttyS0.. that has a serial port behind it, then
    // the USB serial adapters (/dev/ttyUSB*, /dev/ttyACM*).
    void AcharPortasSeriais(std::vector<std::string>& lista, int UltimaPorta = 64);
    void AcharPortasRAW(std::vector<std::string>& lista);

    // For serial and USB ports: the kind and command set of the USB device
    // behind the port, when the table knows it. A USB device reached through
    // a serial adapter moves the port to that serial port.
    void DetectarTipoEProtocoloDispositivoUSB(TFiscUSBHardwareType& TipoHardware, int& ProtocoloFisc);
    TFiscDeviceWinUSB& DeviceUSB() { return *FUSB; }

    std::string DeviceToString(bool OnlyException);
    std::string ParamsString() { return DeviceToString(false); }
    void SetParamsString(const std::string& texto);

    void ImprimePos(int Linha, int Coluna, const std::string& AString);
    void Eject();

    // Copies the line settings, pacing, flags and hooks (not the port).
    void Assign(TFiscDevice& Source);

    TFiscGravarLog OnGravarLog;
    void GravaLog(const std::string& AString, bool Traduz = false);
    bool TemArqLog() const { return !FArqLOG.empty(); }
    [[noreturn]] void DoException(const std::exception& e);

private:
    TFiscDeviceClass& Driver(TFiscDeviceType tipo);

    std::string FPorta;
    TFiscDeviceType FDeviceType = TFiscDeviceType::dtNenhum;
    bool FAtivo = false;
    int FTimeOutMilissegundos = 3000;
    std::string FNomeDocumento;
    std::string FArqLOG;
    int FLinha = 0, FColuna = 0;
    TFiscArquivoLog FLog;
    std::vector<std::unique_ptr<TFiscDeviceClass>> FDrivers;  // one per device type
    TFiscDeviceWinUSB* FUSB = nullptr;
    TFiscDeviceClass* FDriver = nullptr;
};
