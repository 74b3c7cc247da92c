#pragma once
// One way of moving bytes to and from a printer. The base class is the
// do-nothing driver of the "NULL" port: writes vanish, reads return nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TFiscDevice;

class TFiscDeviceClass {
public:
    explicit TFiscDeviceClass(TFiscDevice& owner);
    virtual ~TFiscDeviceClass() = default;
    TFiscDeviceClass(const TFiscDeviceClass&) = delete;
    TFiscDeviceClass& operator=(const TFiscDeviceClass&) = delete;

    virtual int GetMaxSendBandwidth() { return 0; }
    virtual int GetTimeOutMilissegundos() { return 100; }
    virtual void SetMaxSendBandwidth(int) {}
    virtual void SetTimeOutMilissegundos(int) {}
    virtual bool PedirPermissoes() { return true; }
    virtual void Conectar(const std::string& APorta, int ATimeOutMilissegundos);
    virtual void Desconectar(bool IgnorarErros = true);
    virtual bool EmLinha(int ATimeOutMilissegundos) { return true; }
    virtual int BytesParaLer() { return 0; }
    virtual void EnviaString(const std::string& AString) {}
    virtual void EnviaByte(std::uint8_t AByte);
    virtual std::string LeString(int ATimeOutMilissegundos, int NumBytes, const std::string& Terminador) {
        return {};
    }
    virtual std::uint8_t LeByte(int ATimeOutMilissegundos);
    virtual void Limpar();

    const std::string& Porta() const { return FPorta; }

protected:
    virtual const char* NomeClasse() const { return "TFiscDeviceClass"; }
    // Cuts the data into pieces of the device's SendBytesCount (the whole data
    // when 0), hands each to `escreve` and pauses SendBytesInterval after it.
    void EnviarEmPartes(std::string_view dados, const std::function<void(std::string_view)>& escreve);

    TFiscDevice& FDevice;
    std::string FPorta;
};
