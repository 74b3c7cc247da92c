/*
 * Builds the printer registration form. Fixed lists (manufacturers, baud rates) and the port list
 * are bound as combo boxes whose item text is also the stored value. The port list is the fixed
 * names plus whatever the device layer finds on this machine, and it is the only list that accepts
 * typed text. The model is a radio group whose button ids index a value list built in the same
 * loop from Modelos, so the position on screen and the stored MODELO can differ. The name, the
 * model and all three check-box flags are required.
 */
#include "backoffice/cadastros/cadImpressoras.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "printing/device/FiscDevice.h"
#include "pos/core/udm.h"

namespace {

TDescricaoCadastro DescricaoImpressoras(TDM& dm) {
    TDescricaoCadastro d;
    d.titulo = "Impressoras";
    d.tabela = "impressoras";
    d.registro = "A impressora";
    d.feminino = true;
    d.dados = &dm.qImpressoras;
    d.pesquisa = {{"&Código", "codigo", TTipoPesquisa::Codigo},
                  {"&Nome", "nome", TTipoPesquisa::Texto},
                  {"&Local", "local", TTipoPesquisa::Texto}};
    d.obrigatorios = {{"NOME", "Nome"},
                      {"MODELO", "Modelo da Mini Impressora"},
                      {"CAIXA", "Impressora padrão do Caixa"},
                      {"GUILHOTINA", "Acionar guilhotina"},
                      {"GAVETA", "Aciona gaveta de dinheiro"}};
    return d;
}

// Each text serves as both the item label and the stored value, so "9600" shows and stores "9600".
std::vector<std::pair<std::string, TDbValue>> Itens(const std::vector<std::string>& textos) {
    std::vector<std::pair<std::string, TDbValue>> itens;
    for (const std::string& t : textos) itens.emplace_back(t, TDbValue(t));
    return itens;
}

// The ports this machine has, as the device layer names them; none when it
// cannot look (the list then holds the fixed names only).
std::vector<std::string> PortasDestaMaquina() {
    std::vector<std::string> portas;
    // Any std::exception while building the device or searching counts as finding nothing. A
    // partly filled list is cleared, so the form still opens with the fixed names.
    try {
        TFiscDevice dispositivo;
        dispositivo.AcharPortas(portas);
    } catch (const std::exception&) {
        portas.clear();
    }
    return portas;
}

} // namespace

const std::vector<std::pair<std::string, int>>& TfcadImpressoras::Modelos() {
    // Built on the first call and shared afterwards. The stored number is not the position: the
    // last two rows store 8 and 7, so a model is matched by its value, never by its index.
    static const std::vector<std::pair<std::string, int>> modelos = {
        {"Daruma/TecPrima/Outros/Bematech MP-20, MP-2000 CI ou MP-2000 TH", 0},
        {"Bematech MP-20 MI, MP-20 CI ou MP-20 S", 1},
        {"Bematech Blocos Térmicos (com comunicação serial DTR/DSR)", 2},
        {"Bematech Bloco 112mm", 3},
        {"Bematech Termalkiosk", 4},
        {"Bematech MP-4000 TH", 5},
        {"Bematech MP-2500 TH", 8},
        {"Bematech MP-4200 TH", 7},
    };
    return modelos;
}

std::vector<std::string> TfcadImpressoras::Portas(const std::vector<std::string>& encontradas) {
    // The fixed names come first, in this order. Each found port is appended only if it is not
    // already present, so a found "COM3" is not listed twice while "COM9" or a queue name goes at
    // the end. The comparison is exact, so "com3" would be added as a new entry.
    std::vector<std::string> portas = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6",
                                       "COM7", "LPT1", "LPT2", "USB"};
    for (const std::string& p : encontradas)
        if (std::find(portas.begin(), portas.end(), p) == portas.end()) portas.push_back(p);
    return portas;
}

TfcadImpressoras::TfcadImpressoras(TDM& dm, QWidget* dono) : TfCadastroBase(dm, DescricaoImpressoras(dm), dono) {
    // livre makes the combo editable. Only the port list is editable, so a typed TCP or RAW
    // address can be stored.
    auto lista = [this](const char* nome, const char* campo, const std::vector<std::string>& itens, bool livre) {
        auto* c = new QComboBox(pgCadastro);
        c->setObjectName(nome);
        c->setEditable(livre);
        ligacoes->Lista(c, campo, Itens(itens));
        return c;
    };
    dbedtCODIGO = Edita("dbedtCODIGO", "CODIGO", TDbBinding::TEdit().Digitos(3).SomenteLeitura(), 80);
    dbedtNOME = Edita("dbedtNOME", "NOME");
    dbedtLOCAL = Edita("dbedtLOCAL", "LOCAL");
    dbcbbFABRICANTE = lista("dbcbbFABRICANTE", "FABRICANTE",
                            {"DARUMA", "BEMATECH", "ELGIN", "EPSON", "WINDOWS", "OUTROS", "TECPRIMA"}, false);
    // The machine's ports are searched once, when the form is built. A port attached later appears
    // only on a newly built form, unless it is typed.
    dbcbbPORTA = lista("dbcbbPORTA", "PORTA", Portas(PortasDestaMaquina()), true);
    dbcbbPORTA->setToolTip("Escolha da lista ou digite, por exemplo TCP:192.168.0.50:9100 ou RAW:nome-da-fila");
    dbcbbVELOCIDADE = lista("dbcbbVELOCIDADE", "VELOCIDADE",
                            {"110", "300", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200",
                             "230400", "460800", "921600"},
                            false);
    dbedtCOLUNAS = Edita("dbedtCOLUNAS", "COLUNAS", TDbBinding::TEdit().Digitos(3), 60);
    dbedtLINHAS = Edita("dbedtLINHAS", "LINHAS", TDbBinding::TEdit().Digitos(2), 60);
    dbedtVIAS = Edita("dbedtVIAS", "VIAS", TDbBinding::TEdit().Digitos(2), 60);

    Campo("Código:", dbedtCODIGO);
    Campo("Nome:", dbedtNOME);
    Campo("Local:", dbedtLOCAL);
    Campo("Fabricante:", dbcbbFABRICANTE);
    Campo("Porta:", dbcbbPORTA);
    Campo("Velocidade:", dbcbbVELOCIDADE);
    Campo("Colunas:", dbedtCOLUNAS);
    auto* avanco = new QHBoxLayout;
    avanco->addWidget(dbedtLINHAS);
    avanco->addWidget(new QLabel("Linhas", pgCadastro));
    avanco->addStretch(1);
    // The row is labelled "Avanço", so the edit takes that accessible name; the "Linhas" label
    // beside it only names the unit.
    dbedtLINHAS->setAccessibleName("Avanço");
    Campo("Avanço:", avanco);
    Campo("Vias:", dbedtVIAS);

    auto* modelo = new QGroupBox(" Modelo da Mini Impressora ", pgCadastro);
    modelo->setObjectName("dbrgrpMODELO");
    dbrgrpMODELO = new QButtonGroup(this);
    auto* modelos = new QVBoxLayout(modelo);
    modelos->setSpacing(0);
    std::vector<TDbValue> valores;
    for (const auto& [rotulo, valor] : Modelos()) {
        auto* b = new QRadioButton(QString::fromStdString(rotulo), modelo);
        // The id is the number of values added so far, which is this row's position, and it stays
        // paired with the value pushed next. For example, id 6 stores 8 and id 7 stores 7.
        dbrgrpMODELO->addButton(b, static_cast<int>(valores.size()));
        valores.emplace_back(valor);
        modelos->addWidget(b);
    }
    // Bound after the loop, once the value list is complete and in id order.
    ligacoes->Opcoes(dbrgrpMODELO, "MODELO", valores);
    Formulario()->addRow(modelo);

    dbchkCAIXA = new QCheckBox("Impressora padrão do Caixa", pgCadastro);
    dbchkCAIXA->setObjectName("dbchkCAIXA");
    ligacoes->Marca(dbchkCAIXA, "CAIXA");
    dbchkGUILHOTINA = new QCheckBox("Acionar guilhotina", pgCadastro);
    dbchkGUILHOTINA->setObjectName("dbchkGUILHOTINA");
    ligacoes->Marca(dbchkGUILHOTINA, "GUILHOTINA");
    dbchkGAVETA = new QCheckBox("Aciona gaveta de dinheiro", pgCadastro);
    dbchkGAVETA->setObjectName("dbchkGAVETA");
    ligacoes->Marca(dbchkGAVETA, "GAVETA");
    auto* marcas = new QHBoxLayout;
    marcas->addWidget(dbchkCAIXA);
    marcas->addWidget(dbchkGUILHOTINA);
    marcas->addWidget(dbchkGAVETA);
    marcas->addStretch(1);
    Formulario()->addRow(marcas);
    Formulario()->setVerticalSpacing(3);
}
