#pragma once
// GPrinter printers speak ESC/POS; only their beep differs.
#include "printing/posprinter/FiscEscPosEpson.h"

class TFiscEscGPrinter : public TFiscEscPosEpson {
public:
    explicit TFiscEscGPrinter(TFiscPosPrinter& AOwner) : TFiscEscPosEpson(AOwner) {
        ModeloStr = "EscGPrinter";
        Cmd.Beep = "\x1B\x42\x01\x03";
    }
};
