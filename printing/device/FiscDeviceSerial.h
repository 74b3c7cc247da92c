#pragma once
// The serial-line driver over termios. Settings that termios cannot express
// (1.5 stop bits, DTR/DSR handshake, a speed Linux does not offer, data bits
// outside 5..8) are refused with a message when the port is opened.
#include "printing/device/FiscDeviceClass.h"
#include "printing/device/FiscLeitorFd.h"

class TFiscDeviceSerial : public TFiscDeviceClass {
public:
    using TFiscDeviceClass::TFiscDeviceClass;
    ~TFiscDeviceSerial() override;

    int GetMaxSendBandwidth() override { return FMaxBandwidth; }
    int GetTimeOutMilissegundos() override { return FTimeOut; }
    void SetMaxSendBandwidth(int valor) override { FMaxBandwidth = valor; }
    void SetTimeOutMilissegundos(int valor) override { FTimeOut = valor; }
    void Conectar(const std::string& APorta, int ATimeOutMilissegundos) override;
    void Desconectar(bool IgnorarErros = true) override;
    bool EmLinha(int ATimeOutMilissegundos) override;
    int BytesParaLer() override;
    void EnviaString(const std::string& AString) override;
    std::string LeString(int ATimeOutMilissegundos, int NumBytes, const std::string& Terminador) override;
    void Limpar() override;

protected:
    const char* NomeClasse() const override { return "TFiscDeviceSerial"; }

private:
    void Configurar();
    void Escrever(std::string_view parte);
    int fd_ = -1;
    int FTimeOut = 3000;
    int FMaxBandwidth = 0;
    TFiscLeitorFd leitor_;
};
