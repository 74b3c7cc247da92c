// Printers: defaults of a new printer, the models' stored values, ports
// chosen or typed as the device layer names them, and the drawer flag.
#include "backoffice/cadastros/cadImpressoras.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include "tests/backoffice/cadastros/CadastroFixture.h"
#include "tests/support/EscolhaLista.h"

namespace {

class CadImpressoras : public CadastroTeste {
protected:
    void SetUp() override {
        CadastroTeste::SetUp();
        // Each test starts with an empty printers table.
        Esvazia("impressoras");
    }
    // Clicks every model button whose label equals rotulo exactly; with no match nothing is
    // clicked and the model stays as it was.
    static void Modelo(TfcadImpressoras& f, const std::string& rotulo) {
        for (QAbstractButton* b : f.dbrgrpMODELO->buttons())
            if (b->text().toStdString() == rotulo) b->click();
    }
};

TEST_F(CadImpressoras, NovaImpressoraComPadroes) {
    TfcadImpressoras f(*dm_, nullptr);
    f.FormShow();
    f.acoes(1);
    EXPECT_EQ(f.dbcbbPORTA->currentText(), "COM1");
    EXPECT_EQ(f.dbcbbVELOCIDADE->currentText(), "115200");
    EXPECT_EQ(f.dbcbbFABRICANTE->currentText(), "OUTROS");
    // The columns field shows "044" while the row stores 44, as the check below reads; lines and
    // copies are padded the same way.
    EXPECT_EQ(f.dbedtCOLUNAS->text(), "044");
    EXPECT_EQ(f.dbedtLINHAS->text(), "03");
    EXPECT_EQ(f.dbedtVIAS->text(), "01");
    // The first model button, id 0, is the default and is stored as modelo 0.
    EXPECT_EQ(f.dbrgrpMODELO->checkedId(), 0);
    EXPECT_FALSE(f.dbchkCAIXA->isChecked());
    EXPECT_FALSE(f.dbchkGUILHOTINA->isChecked());
    EXPECT_FALSE(f.dbchkGAVETA->isChecked());
    // Typed lowercase, the name is saved uppercase; no dialog after the save means it was
    // accepted.
    Digita(f.dbedtNOME, "cozinha");
    f.acoes(4);
    ASSERT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
    EXPECT_EQ(Linhas("select codigo, nome, porta, velocidade, colunas, linhas, vias, fabricante, modelo, caixa, "
                     "guilhotina, gaveta from impressoras"),
              std::vector<std::string>{"1|COZINHA|COM1|115200|44|3|1|OUTROS|0|N|N|N"});
}

TEST_F(CadImpressoras, ModelosPortasEGaveta) {
    Grava("insert into impressoras (codigo, nome, modelo) values (1, 'BAR', 0)");
    TfcadImpressoras f(*dm_, nullptr);
    f.FormShow();
    // Each model label is stored as its number (8, 7, 4), and the typed port is stored as typed.
    struct Caso {
        std::string modelo;
        std::string porta;  // typed into the port list
        std::string guardado;
    } casos[] = {
        {"Bematech MP-2500 TH", "TCP:192.168.0.50:9100", "8|TCP:192.168.0.50:9100"},
        {"Bematech MP-4200 TH", "RAW:Cozinha", "7|RAW:Cozinha"},  // a queue name keeps its case
        {"Bematech Termalkiosk", "/dev/usb/lp0", "4|/dev/usb/lp0"},
    };
    for (const Caso& c : casos) {
        f.acoes(2);
        Modelo(f, c.modelo);
        // setEditText types a port that is not among the listed ones.
        f.dbcbbPORTA->setEditText(QString::fromStdString(c.porta));
        f.acoes(4);
        ASSERT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
        EXPECT_EQ(Committed("select modelo || '|' || porta from impressoras where codigo = 1"), c.guardado);
        // After the save the combo still shows the typed port.
        EXPECT_EQ(f.dbcbbPORTA->currentText().toStdString(), c.porta);
    }
    f.acoes(2);
    // The drawer starts unchecked, so the click sets it and the row stores 'S', read together with
    // the maker as "SEPSON".
    f.dbchkGAVETA->click();
    EscolheNaLista(*f.dbcbbFABRICANTE, "EPSON");
    f.acoes(4);
    EXPECT_EQ(Committed("select gaveta || fabricante from impressoras where codigo = 1"), "SEPSON");
}

TEST(CadImpressorasPortas, FixasDepoisAsEncontradasSemRepetir) {
    // The fixed ports come first, then the ones passed in; "COM1" is already fixed, so it appears
    // once.
    auto portas = TfcadImpressoras::Portas({"COM1", "/dev/ttyUSB0", "RAW:Cozinha", "USB:/dev/usb/lp0"});
    std::vector<std::string> esperado = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
                                         "LPT1", "LPT2", "USB",  "/dev/ttyUSB0", "RAW:Cozinha", "USB:/dev/usb/lp0"};
    EXPECT_EQ(portas, esperado);
}

} // namespace
