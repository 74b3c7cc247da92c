#pragma once
// The network printer driver: a TCP client to "TCP:host[:port]" (port 9100
// when none is given), the device time-out bounding the connection and each write.
#include "printing/device/FiscDeviceClass.h"
#include "printing/device/FiscLeitorFd.h"

class TFiscDeviceTCP : public TFiscDeviceClass {
public:
    using TFiscDeviceClass::TFiscDeviceClass;
    ~TFiscDeviceTCP() override;

    int GetMaxSendBandwidth() override { return FMaxBandwidth; }
    int GetTimeOutMilissegundos() override { return FTimeOut; }
    void SetMaxSendBandwidth(int valor) override { FMaxBandwidth = valor; }
    void SetTimeOutMilissegundos(int valor) override { FTimeOut = valor; }
    void Conectar(const std::string& APorta, int ATimeOutMilissegundos) override;
    void Desconectar(bool IgnorarErros = true) override;
    int BytesParaLer() override;
    void EnviaString(const std::string& AString) override;
    std::string LeString(int ATimeOutMilissegundos, int NumBytes, const std::string& Terminador) override;
    void Limpar() override;

    // Host and port of a "TCP:" port text.
    static void Endereco(const std::string& APorta, std::string& host, std::string& porta);

protected:
    const char* NomeClasse() const override { return "TFiscDeviceTCP"; }

private:
    void Escrever(std::string_view parte);
    void Fechar();
    int fd_ = -1;
    int FTimeOut = 3000;
    int FMaxBandwidth = 0;
    TFiscLeitorFd leitor_;
};
