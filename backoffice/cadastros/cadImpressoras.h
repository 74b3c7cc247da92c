#pragma once
// Printers: the cashier's printer for the closing report and the printers
// the kitchen and bar tickets of each product go to. The port list offers
// the usual port names (COM1..., LPT1...) and the ports the device layer
// finds on this machine (serial ports, USB printers, print queues); any
// other port the device layer understands ("TCP:host:porta", "RAW:fila",
// "/dev/usb/lp0") may be typed.
#include <string>
#include <vector>

#include "backoffice/cadastros/uCadastroBase.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;

class TfcadImpressoras : public TfCadastroBase {
    Q_OBJECT
public:
    TfcadImpressoras(TDM& dm, QWidget* dono);

    // The models offered, in their order on the form: label and stored MODELO.
    static const std::vector<std::pair<std::string, int>>& Modelos();
    // The ports offered: the fixed names, then those found here (no repeats).
    static std::vector<std::string> Portas(const std::vector<std::string>& encontradas);

    QLineEdit* dbedtCODIGO;
    QLineEdit* dbedtNOME;
    QLineEdit* dbedtLOCAL;
    QComboBox* dbcbbFABRICANTE;
    QButtonGroup* dbrgrpMODELO;
    QComboBox* dbcbbPORTA;
    QComboBox* dbcbbVELOCIDADE;
    QLineEdit* dbedtCOLUNAS;
    QLineEdit* dbedtLINHAS;
    QLineEdit* dbedtVIAS;
    QCheckBox* dbchkCAIXA;
    QCheckBox* dbchkGUILHOTINA;
    QCheckBox* dbchkGAVETA;

protected:
    QWidget* PrimeiroCampo(bool) override { return dbedtNOME; }
};
