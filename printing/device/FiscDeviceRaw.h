#pragma once
// The print-queue driver: each write is one raw CUPS job on the queue named
// after "RAW:" (or by the whole port text; "*" is the default queue), sent
// through libcups. The queue is looked up again at every write.
#include <string>
#include <vector>

#include "printing/device/FiscDeviceClass.h"

class TFiscDeviceRaw : public TFiscDeviceClass {
public:
    using TFiscDeviceClass::TFiscDeviceClass;
    void Conectar(const std::string& APorta, int ATimeOutMilissegundos) override;
    void EnviaString(const std::string& AString) override;

    // Names of the queues the CUPS server offers, the default one first.
    static std::vector<std::string> Filas();
    // Whether a queue of that name (compared without regard to case) exists.
    static bool ExisteFila(const std::string& nome);

protected:
    const char* NomeClasse() const override { return "TFiscDeviceRaw"; }

private:
    // The queue of the port, as CUPS spells it; raises when there is none.
    std::string AcharFila() const;
};
