/*
 * Client register on TfCadastroBase. DescricaoClientes gives the base the table, dataset, search
 * columns and the grid's hidden and renamed columns. The constructor builds a tabbed record page
 * and adds a Localizar button to the search page. Each control is bound to its field through
 * ligacoes. The CPF/CNPJ edit's mask follows the person type. On focus-in the event filter applies
 * the mask from the stored PESSOA, and a click on the person radio applies it from the checked
 * button. AntesDeGravar blocks saving a number that fails ConfereCPFCNPJ. PodeExcluir allows
 * deletion only for a positive code.
 */
#include "backoffice/cadastros/cadCliente.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "backoffice/cadastros/uDocumentoPessoa.h"
#include "platform/Exception.h"
#include "platform/ui/DbImagem.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {

// A single date mask is shared by the registration date, the last visit and the redemption date,
// so the three are entered and shown alike.
const char* const MascaraData = "!99/99/0000;1;_";

TDescricaoCadastro DescricaoClientes(TDM& dm) {
    TDescricaoCadastro d;
    d.titulo = "Clientes";
    d.tabela = "clientes";
    d.registro = "O cliente";
    d.dados = &dm.qClientes;
    d.pesquisa = {{"&Código", "codigo", TTipoPesquisa::Codigo},
                  {"&Nome", "nome", TTipoPesquisa::Texto},
                  {"&CPF/CNPJ", "cpfcnpj", TTipoPesquisa::Texto}};
    // qConvenios is also the lookup source of the Convênio combo built in MontaDadosCadastrais.
    d.consultas = {&dm.qConvenios};
    // The client's password is not a list column.
    d.ocultasNaGrade = {"SENHA", "FOTO"};
    // The grid shows these two columns under readable titles instead of their field names.
    d.titulosNaGrade = {{"PONTOSRESGATE", "Pontos Resgatados"}, {"VISITASRESGATADAS", "Visitas Resgatadas"}};
    return d;
}

// A choice of fixed values shown as radio buttons in a titled box.
QGroupBox* Opcoes(const char* titulo, const char* nome, std::initializer_list<const char*> rotulos,
                  QButtonGroup*& botoes, QObject* dono, QWidget* pai) {
    // Buttons get ids from 0 in label order. For {"Física", "Jurídica"} that gives ids 0 and 1 and
    // object names dbrgrpPESSOA0 and dbrgrpPESSOA1. The button group is returned through botoes
    // and is owned by dono, not by the box.
    auto* caixa = new QGroupBox(titulo, pai);
    caixa->setObjectName(nome);
    caixa->setAccessibleName(QString(titulo).trimmed());
    botoes = new QButtonGroup(dono);
    auto* linha = new QHBoxLayout(caixa);
    int id = 0;
    for (const char* rotulo : rotulos) {
        auto* opcao = new QRadioButton(rotulo, caixa);
        opcao->setObjectName(QString(nome) + QString::number(id));
        opcao->setAccessibleName(rotulo);
        botoes->addButton(opcao, id++);
        linha->addWidget(opcao);
    }
    linha->addStretch(1);
    return caixa;
}

} // namespace

TfcadCliente::TfcadCliente(TDM& dm, QWidget* dono) : TfCadastroBase(dm, DescricaoClientes(dm), dono) {
    // The tab widget fills the record page, so the data page and the two placeholder pages take
    // the base's cadastro area.
    pgDados = new QTabWidget(pgCadastro);
    pgDados->setObjectName("pgDados");
    pgDados->addTab(MontaDadosCadastrais(), "Dados Cadastrais");
    // These two pages only hold a centred notice; no data is bound to them.
    for (const char* pagina : {"Conta Corrente", "Histórico"}) {
        auto* vazia = new QLabel("Sem informações para exibir.", pgDados);
        vazia->setAlignment(Qt::AlignCenter);
        pgDados->addTab(vazia, pagina);
    }
    auto* layout = new QVBoxLayout(pgCadastro);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgDados);

    btnLocalizar = new QPushButton("Localizar", pgConsulta);
    btnLocalizar->setObjectName("btnLocalizar");
    btnLocalizar->setAccessibleName("Localizar cliente");
    btnLocalizar->setAutoDefault(false);
    connect(btnLocalizar, &QPushButton::clicked, this, [this] { btnLocalizarClick(); });
    // The search page's layout is taken as a box layout, and the button goes right after
    // edtValorPesquisa. If the edit were not in that layout, indexOf gives -1 and the button would
    // go first.
    auto* consulta = static_cast<QBoxLayout*>(pgConsulta->layout());
    consulta->insertWidget(consulta->indexOf(edtValorPesquisa) + 1, btnLocalizar, 0, Qt::AlignLeft);
    resize(1200, 700);
}

QWidget* TfcadCliente::MontaDadosCadastrais() {
    auto* pagina = new QWidget;
    pagina->setObjectName("pgDadosCadastrais");
    auto* grade = new QGridLayout;
    // linha is shared by every poe call; the builder increments it after each row, so rows follow
    // the order of the code below.
    int linha = 0;
    // label + control at (linha, coluna), the control spanning `largura` columns.
    auto poe = [&](const char* rotulo, QWidget* controle, int coluna, int largura = 1) {
        auto* r = new QLabel(rotulo, pagina);
        r->setBuddy(controle);
        // A control without an accessible name gets its label's text minus ':' and '&'; "Sócio
        // Nº:" becomes "Sócio Nº".
        if (controle->accessibleName().isEmpty()) controle->setAccessibleName(QString(rotulo).remove(':').remove('&'));
        grade->addWidget(r, linha, coluna);
        grade->addWidget(controle, linha, coluna + 1, 1, largura);
    };
    auto edit = [&](const char* nome, const char* campo, TDbBinding::TEdit opcoes = {}) {
        auto* e = new QLineEdit(pagina);
        e->setObjectName(nome);
        ligacoes->Edit(e, campo, opcoes);
        return e;
    };

    dbrgrpTIPO = Opcoes(" Tipo de Cadastro ", "dbrgrpTIPO", {"Ficha Consumo", "Fidelidade"}, dbrgrpTIPOBotoes, this, pagina);
    // Button ids map to stored values: for TIPO, id 0 stores 1 and id 1 stores 2; for PESSOA, id 0
    // stores "F" and id 1 stores "J".
    ligacoes->Opcoes(dbrgrpTIPOBotoes, "TIPO", {TDbValue(1), TDbValue(2)});
    dbrgrpPESSOA = Opcoes(" Pessoa ", "dbrgrpPESSOA", {"Física", "Jurídica"}, dbrgrpPESSOABotoes, this, pagina);
    ligacoes->Opcoes(dbrgrpPESSOABotoes, "PESSOA", {TDbValue("F"), TDbValue("J")});
    // Only a user's click reaches dbrgrpPESSOAClick, which re-applies the CPF/CNPJ mask for the
    // new person type.
    connect(dbrgrpPESSOABotoes, &QButtonGroup::idClicked, this, [this] { dbrgrpPESSOAClick(); });
    // The two option boxes share row 0: TIPO spans columns 0 to 3 and PESSOA spans columns 4 and
    // 5.
    grade->addWidget(dbrgrpTIPO, linha, 0, 1, 4);
    grade->addWidget(dbrgrpPESSOA, linha, 4, 1, 2);
    ++linha;

    dbedtCODIGO = edit("dbedtCODIGO", "CODIGO", TDbBinding::TEdit().Digitos(6).SomenteLeitura());
    poe("Código:", dbedtCODIGO, 0);
    dbedtSOCIO = edit("dbedtSOCIO", "SOCIO");
    poe("Sócio Nº:", dbedtSOCIO, 2);
    dbedtCADASTRO = edit("dbedtCADASTRO", "CADASTRO", TDbBinding::TEdit().Mascara(MascaraData));
    poe("Data:", dbedtCADASTRO, 4);
    ++linha;
    dbedtNOME = edit("dbedtNOME", "NOME");
    poe("Nome/Razão:", dbedtNOME, 0, 5);
    ++linha;
    dbedtCPFCNPJ1 = edit("dbedtCPFCNPJ1", "CPFCNPJ");
    // The filter sends this edit's FocusIn to eventFilter, which sets the mask before the user
    // types.
    dbedtCPFCNPJ1->installEventFilter(this);
    poe("CPF/CNPJ:", dbedtCPFCNPJ1, 0);
    dbedtRG = edit("dbedtRG", "RG");
    poe("RG/IE:", dbedtRG, 2);
    dbedtTELEFONES = edit("dbedtTELEFONES", "TELEFONES");
    poe("Telefones:", dbedtTELEFONES, 4);
    ++linha;
    dbedtENDERECO = edit("dbedtENDERECO", "ENDERECO");
    poe("Endereço:", dbedtENDERECO, 0, 5);
    ++linha;
    dbedtBAIRRO2 = edit("dbedtBAIRRO2", "BAIRRO");
    poe("Bairro:", dbedtBAIRRO2, 0);
    dbedtCIDADE = edit("dbedtCIDADE", "CIDADE");
    poe("Cidade:", dbedtCIDADE, 2);
    dbedtUF = edit("dbedtUF", "UF");
    dbedtUF->setMaximumWidth(50);
    poe("UF:", dbedtUF, 4);
    ++linha;
    dbedtCEP = edit("dbedtCEP", "CEP", TDbBinding::TEdit().Mascara("00.000-000;0;_"));
    poe("CEP:", dbedtCEP, 0);
    dblkcbbCONVENIO = new QComboBox(pagina);
    dblkcbbCONVENIO->setObjectName("dblkcbbCONVENIO");
    // The combo stores the agreement's CODIGO in CONVENIO and shows its NOME.
    ligacoes->Lookup(dblkcbbCONVENIO, "CONVENIO", dm_.qConvenios, "CODIGO", "NOME");
    poe("Convênio:", dblkcbbCONVENIO, 2, 3);
    ++linha;
    dbedtPERIMETRO = edit("dbedtPERIMETRO", "PERIMETRO");
    poe("Perímetro:", dbedtPERIMETRO, 0, 5);
    ++linha;
    dbedtREFERENCIAS = edit("dbedtREFERENCIAS", "REFERENCIAS");
    poe("Referências:", dbedtREFERENCIAS, 0, 5);
    ++linha;
    dbedtSALARIO = edit("dbedtSALARIO", "SALARIO", TDbBinding::TEdit().Casas(2));
    poe("Salário:", dbedtSALARIO, 0);
    dbedtLIMITE = edit("dbedtLIMITE", "LIMITE", TDbBinding::TEdit().Casas(2));
    poe("Limite de Crédito:", dbedtLIMITE, 2);
    dbedtDESCONTO = edit("dbedtDESCONTO", "DESCONTO", TDbBinding::TEdit().Casas(2));
    poe("%Desconto:", dbedtDESCONTO, 4);
    ++linha;
    dbedtSENHA = edit("dbedtSENHA", "SENHA");
    dbedtSENHA->setEchoMode(QLineEdit::Password);
    poe("Senha:", dbedtSENHA, 0);
    dbchkBLOQUEIO = new QCheckBox("Cliente não autorizado a consumir", pagina);
    dbchkBLOQUEIO->setObjectName("dbchkBLOQUEIO");
    ligacoes->Marca(dbchkBLOQUEIO, "BLOQUEIO");
    grade->addWidget(dbchkBLOQUEIO, linha, 2, 1, 2);
    dbchkATIVARPROMOCAO = new QCheckBox("Ativar promoção", pagina);
    dbchkATIVARPROMOCAO->setObjectName("dbchkATIVARPROMOCAO");
    ligacoes->Marca(dbchkATIVARPROMOCAO, "ATIVARPROMOCAO");
    grade->addWidget(dbchkATIVARPROMOCAO, linha, 4, 1, 2);
    ++linha;
    // The stretch row below the last field keeps the rows packed at the top. Columns 1, 3 and 5
    // hold the controls and take the extra width.
    grade->setRowStretch(linha, 1);
    grade->setColumnStretch(1, 1);
    grade->setColumnStretch(3, 1);
    grade->setColumnStretch(5, 1);

    auto* lado = new QVBoxLayout;
    // Holds the client's photo or logo, bound to FOTO, which the grid hides.
    dbimgFOTO = new TDbImagem(pagina);
    dbimgFOTO->setObjectName("dbimgFOTO");
    dbimgFOTO->setAccessibleName("Foto/Logotipo");
    dbimgFOTO->setFixedSize(150, 130);
    ligacoes->Imagem(dbimgFOTO, "FOTO");
    lado->addWidget(new QLabel("Foto/Logotipo", pagina));
    lado->addWidget(dbimgFOTO);
    lado->addWidget(new QLabel("Botão direito do Mouse\npara opções.", pagina));
    lado->addWidget(MontaFidelidade(pagina));
    lado->addStretch(1);

    // Fields on the left take all spare width; the photo and loyalty column keeps its own size.
    auto* tudo = new QHBoxLayout(pagina);
    tudo->addLayout(grade, 1);
    tudo->addLayout(lado);
    return pagina;
}

// Balance, consumption, visits and points: kept by the sales floor, only shown here.
QWidget* TfcadCliente::MontaFidelidade(QWidget* pai) {
    auto* caixa = new QGroupBox("Saldo e Pontos", pai);
    caixa->setObjectName("gbFidelidade");
    auto* linhas = new QFormLayout(caixa);
    auto mostra = [&](const char* nome, const char* rotulo, const char* campo, TDbBinding::TEdit opcoes) {
        auto* e = new QLineEdit(caixa);
        e->setObjectName(nome);
        e->setMaximumWidth(110);
        e->setAccessibleName(QString(rotulo).remove(':'));
        // Read-only is forced whatever options the caller passed, so no caller can make these
        // fields editable.
        opcoes.somenteLeitura = true;
        ligacoes->Edit(e, campo, opcoes);
        linhas->addRow(rotulo, e);
        return e;
    };
    dbedtSALDO = mostra("dbedtSALDO", "Saldo:", "SALDO", TDbBinding::TEdit().Casas(2));
    dbedtCONSUMO = mostra("dbedtCONSUMO", "Consumo:", "CONSUMO", TDbBinding::TEdit().Casas(2));
    dbedtULTVISITA = mostra("dbedtULTVISITA", "Última visita:", "ULTVISITA", TDbBinding::TEdit().Mascara(MascaraData));
    dbedtVISITAS = mostra("dbedtVISITAS", "Visitas:", "VISITAS", {});
    dbedtPONTOS = mostra("dbedtPONTOS", "Pontos:", "PONTOS", {});
    dbedtDATARESGATE = mostra("dbedtDATARESGATE", "Data do Resgate:", "DATARESGATE", TDbBinding::TEdit().Mascara(MascaraData));
    return caixa;
}

void TfcadCliente::AplicaMascara(const std::string& pessoa) {
    // The mask comes from MascaraCPFCNPJ for the given person type and replaces the edit's mask
    // through the binding.
    ligacoes->Mascara(dbedtCPFCNPJ1, MascaraCPFCNPJ(pessoa, false));
}

void TfcadCliente::dbedtCPFCNPJ1Enter() {
    // Uses the PESSOA stored in the current record; with the dataset closed it passes an empty
    // type.
    ExecutaComGuarda([this] { AplicaMascara(dados_.Active() ? dados_.FieldByName("PESSOA").AsString() : ""); });
}

// The button clicked decides, whatever order the binding writes the field in.
void TfcadCliente::dbrgrpPESSOAClick() {
    // checkedId 1 gives "J"; 0, or -1 when no button is checked, gives "F".
    ExecutaComGuarda([this] { AplicaMascara(dbrgrpPESSOABotoes->checkedId() == 1 ? "J" : "F"); });
}

// Runs the same search as pressing Enter in the search box.
void TfcadCliente::btnLocalizarClick() { edtValorPesquisaKeyPress(); }

bool TfcadCliente::PodeExcluir() {
    // A closed or empty dataset allows no deletion. A null code or a code of 0 or below also
    // refuses, so code 0 cannot be deleted.
    if (!dados_.Active() || dados_.IsEmpty()) return false;
    const TDbField& codigo = dados_.FieldByName("CODIGO");
    return !codigo.IsNull() && codigo.AsInteger() > 0;
}

void TfcadCliente::AntesDeGravar() {
    // An empty result means the number passed. Otherwise focus goes to the edit before the throw,
    // so the user lands on the field the message is about, and the record is not saved.
    const std::string motivo =
        ConfereCPFCNPJ(dados_.FieldByName("PESSOA").AsString(), dados_.FieldByName("CPFCNPJ").AsString());
    if (motivo.empty()) return;
    dbedtCPFCNPJ1->setFocus();
    throw Exception(motivo);
}

bool TfcadCliente::eventFilter(QObject* objeto, QEvent* evento) {
    // Always forwards to the base filter, so the focus event still reaches the edit.
    if (objeto == dbedtCPFCNPJ1 && evento->type() == QEvent::FocusIn) dbedtCPFCNPJ1Enter();
    return TfCadastroBase::eventFilter(objeto, evento);
}
