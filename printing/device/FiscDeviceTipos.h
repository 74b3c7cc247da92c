#pragma once
// The kinds of port a printer can sit on, the serial line's settings and the
// kinds of USB equipment, shared by the device layer and the POS printer.
#include <functional>
#include <string>

enum class TFiscDeviceType { dtNenhum, dtFile, dtSerial, dtParallel, dtTCP, dtRawPrinter, dtHook, dtUSB, dtBlueTooth };
enum class TFiscSerialParity { pNone, pOdd, pEven, pMark, pSpace };
enum class TFiscSerialStop { s1, s1eMeio, s2 };
enum class TFiscHandShake { hsNenhum, hsXON_XOFF, hsRTS_CTS, hsDTR_DSR };
enum class TFiscUSBHardwareType { htUnknown, htPOSPrinter, htLabelPrinter, htFiscal };

// "dtSerial" and so on.
std::string NomeDeviceType(TFiscDeviceType tipo);

// A log hook: receives the line and may mark it as handled (then no file is written).
using TFiscGravarLog = std::function<void(const std::string& linha, bool& Tratado)>;
