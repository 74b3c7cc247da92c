/*
 * Builds the configuration form. The constructor creates the binding ds1 over the TDM's qConfig,
 * then MontaTela builds a header, six tabs and the Alterar, Gravar and Cancelar buttons. Most
 * fields are made through Edita, Marca and Pasta, which register each widget with ds1 under a
 * field name, so they show and edit the current qConfig record. The database, loyalty, terminal
 * and mobile widgets are plain widgets that are not bound to ds1. A watcher on qConfig calls
 * ds1StateChange on every state change, and the destructor removes that watcher.
 */
#include "backoffice/config/cadConfiguracao.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>



#include "backoffice/cadastros/uCadastroBase.h"
#include "backoffice/config/USeleCertificado.h"
#include "backoffice/config/uFuncoesFiscais.h"
#include "backoffice/config/uStatusResposta.h"
#include "platform/ui/DbImagem.h"
#include "platform/ui/EscCancela.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "fiscal/ssl/SSLTipos.h"
#include "printing/device/FiscDevice.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {

// autoDefault is off so Enter in a field does not press the button. The accessible name drops the
// '&' mnemonic marker, so "&Gravar" is read as "Gravar".
QPushButton* BotaoDaConfiguracao(const char* texto, const char* nome, QWidget* pai = nullptr) {
    auto* b = new QPushButton(QString::fromUtf8(texto), pai);
    b->setObjectName(nome);
    b->setAccessibleName(QString::fromUtf8(texto).remove('&'));
    b->setAutoDefault(false);
    b->setMinimumHeight(30);
    return b;
}

// The text "..." says nothing, so the hint becomes both the tooltip and the accessible name. This
// replaces the name that BotaoDaConfiguracao derived from "...".
QPushButton* BotaoPicker(const char* nome, const char* dica) {
    QPushButton* b = BotaoDaConfiguracao("...", nome);
    b->setToolTip(QString::fromUtf8(dica));
    b->setAccessibleName(QString::fromUtf8(dica));
    b->setFixedWidth(36);
    return b;
}

// Field and button on one row: the field takes the spare width. Zero margins keep the pair aligned
// with the other rows of a form.
QHBoxLayout* Linha(QWidget* a, QWidget* b) {
    auto* l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(a, 1);
    l->addWidget(b);
    return l;
}

// The group box takes ownership of the layout it is given.
QGroupBox* Grupo(const char* titulo, QLayout* conteudo) {
    auto* g = new QGroupBox(QString::fromUtf8(titulo));
    g->setLayout(conteudo);
    return g;
}

// Labels are right-aligned and every field that is not fixed-size grows to the form's width.
QFormLayout* Formulario() {
    auto* f = new QFormLayout;
    f->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return f;
}

// Two overloads, so a form row can hold one widget or a whole layout of widgets.
void Rotulo(QFormLayout* f, const char* rotulo, QWidget* controle) { f->addRow(QString::fromUtf8(rotulo), controle); }
void Rotulo(QFormLayout* f, const char* rotulo, QLayout* controles) { f->addRow(QString::fromUtf8(rotulo), controles); }

} // namespace

// Built once, on the first call. Refused protocols are still listed, with a suffix, so each list
// index keeps matching its stored ordinal.
const std::vector<std::string>& TfcadConfiguracao::TiposSSL() {
    // In the order of the stored ordinal.
    static const std::vector<std::string> nomes = [] {
        std::vector<std::string> lista;
        for (int i = LT_all; i <= LT_SSHv2; ++i) {
            const auto tipo = static_cast<TSSLType>(i);
            // The suffix goes on every type that ProtocoloRecusado reports, so the user can still
            // see a stored refused type.
            lista.push_back(SSLTypeNome(tipo) + (ProtocoloRecusado(tipo) ? " (não suportado)" : ""));
        }
        return lista;
    }();
    return nomes;
}

// ds1 must exist before MontaTela, because every Edita, Marca and Opcoes call registers with it.
// TEscCancela routes Escape to the same handler as the Cancelar button.
TfcadConfiguracao::TfcadConfiguracao(TDM& dm, QWidget* dono) : TFormulario(dono), dm_(dm) {
    ds1 = new TDbBinding(dm_.qConfig, this);
    MontaTela();
    new TEscCancela(*this, dm_.qConfig, [this] { advglwbtnbcancelarClick(); });
    vigia_ = dm_.qConfig.AddWatcher([this](TDataChange mudanca, int) {
        if (mudanca == TDataChange::State) ds1StateChange();
    });
    // The watcher fires only on later changes, so the state is applied once here to set up the
    // buttons for the starting state.
    ds1StateChange();
}

// Removing the watcher by its handle stops qConfig from calling a lambda that captures a destroyed
// form.
TfcadConfiguracao::~TfcadConfiguracao() { dm_.qConfig.RemoveWatcher(vigia_); }

// A size of 0 or less keeps Qt's default maximum length. The event filter routes every bound
// edit's events through this form's eventFilter before the edit sees them.
QLineEdit* TfcadConfiguracao::Edita(const char* nome, const char* campo, int tamanho, TDbBinding::TEdit opcoes) {
    auto* e = new QLineEdit;
    e->setObjectName(nome);
    if (tamanho > 0) e->setMaxLength(tamanho);
    ds1->Edit(e, campo, opcoes);
    e->installEventFilter(this);
    return e;
}

// Shown as dots: the field keeps the value itself, which the fiscal
// component and the mail sender need.
QLineEdit* TfcadConfiguracao::EditaSegredo(const char* nome, const char* campo, int tamanho) {
    QLineEdit* e = Edita(nome, campo, tamanho, TDbBinding::TEdit().SemMaiusculas());
    e->setEchoMode(QLineEdit::Password);
    // With no context menu the hidden text cannot be copied or pasted through the right-click
    // menu.
    e->setContextMenuPolicy(Qt::NoContextMenu);
    return e;
}

// The checkbox takes its checked state from the named field through ds1.
QCheckBox* TfcadConfiguracao::Marca(const char* nome, const char* campo, const char* texto) {
    auto* c = new QCheckBox(QString::fromUtf8(texto));
    c->setObjectName(nome);
    ds1->Marca(c, campo);
    return c;
}

// Buttons are named from the count already stored, so the first call makes "btDir1", the seventh
// "btDir7". Each lambda captures its own edit, so btDirClick knows which field to fill. The row
// widget is handed back through linha.
QLineEdit* TfcadConfiguracao::Pasta(const char* nome, const char* campo, QWidget*& linha) {
    QLineEdit* e = Edita(nome, campo, 200, TDbBinding::TEdit().SemMaiusculas());
    const std::string nomeBotao = "btDir" + std::to_string(btDir.size() + 1);
    QPushButton* b = BotaoPicker(nomeBotao.c_str(), "Selecionar pasta");
    btDir.push_back(b);
    connect(b, &QPushButton::clicked, this, [this, e] { btDirClick(e); });
    linha = new QWidget;
    linha->setLayout(Linha(e, b));
    return e;
}

// Header, tabs and action buttons are stacked vertically; the tabs take all the spare height.
void TfcadConfiguracao::MontaTela() {
    setObjectName("fcadConfiguracao");
    setWindowTitle("Configurações");
    setAccessibleName("Configurações");
    setModal(true);

    auto* cabecalho = new QHBoxLayout;
    lbl1 = new QLabel("Configurações");
    lbl1->setObjectName("lbl1");
    QFont grande = lbl1->font();
    // The title is drawn 5 points larger than the default font, in bold.
    grande.setPointSize(grande.pointSize() + 5);
    grande.setBold(true);
    lbl1->setFont(grande);
    AdvMetroButton1 = BotaoDaConfiguracao("X", "AdvMetroButton1");
    AdvMetroButton1->setAccessibleName("Fechar");
    AdvMetroButton1->setToolTip("Fechar");
    AdvMetroButton1->setFixedWidth(40);
    connect(AdvMetroButton1, &QPushButton::clicked, this, &TfcadConfiguracao::AdvMetroButton1Click);
    cabecalho->addWidget(lbl1, 1);
    cabecalho->addWidget(AdvMetroButton1);

    pgPaginas = new QTabWidget;
    pgPaginas->setObjectName("pgPaginas");
    // Tabs are built before they are added, and each Monta method registers its fields with ds1 as
    // it goes.
    TabCadastro = MontaCadastro();
    TabNFCe = MontaNFCe();
    TabSheet1 = MontaMEI();
    TabFiscais = MontaFiscais();
    TabTerminal = MontaTerminal();
    pgMobile = MontaMobile();
    pgPaginas->addTab(TabCadastro, "Cadastro");
    pgPaginas->addTab(TabNFCe, "NFCe");
    pgPaginas->addTab(TabSheet1, "MEI");
    pgPaginas->addTab(TabFiscais, "Funções Fiscais");
    pgPaginas->addTab(TabTerminal, "Terminal");
    pgPaginas->addTab(pgMobile, "Comanda Mobile");
    // The handler compares widgets, not indexes, so reordering the tabs does not break the MEI and
    // mobile hooks.
    connect(pgPaginas, &QTabWidget::currentChanged, this, [this](int) {
        if (pgPaginas->currentWidget() == TabSheet1) TabSheet1Enter();
        if (pgPaginas->currentWidget() == pgMobile) pgMobileShow();
    });

    btnEditar = BotaoDaConfiguracao("Alterar", "btnEditar");
    advglwbtnbgravar = BotaoDaConfiguracao("Gravar", "advglwbtnbgravar");
    advglwbtnbcancelar = BotaoDaConfiguracao("Cancelar", "advglwbtnbcancelar");
    // The three action buttons share a minimum width so they line up as equals.
    for (QPushButton* b : {btnEditar, advglwbtnbgravar, advglwbtnbcancelar}) b->setMinimumWidth(110);
    connect(btnEditar, &QPushButton::clicked, this, &TfcadConfiguracao::btnEditarClick);
    connect(advglwbtnbgravar, &QPushButton::clicked, this, &TfcadConfiguracao::advglwbtnbgravarClick);
    connect(advglwbtnbcancelar, &QPushButton::clicked, this, &TfcadConfiguracao::advglwbtnbcancelarClick);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnEditar);
    botoes->addWidget(advglwbtnbgravar);
    botoes->addWidget(advglwbtnbcancelar);

    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(cabecalho);
    tudo->addWidget(pgPaginas, 1);
    tudo->addLayout(botoes);
    resize(1240, 640);
}

QWidget* TfcadConfiguracao::MontaCadastro() {
    auto* empresa = Formulario();
    Rotulo(empresa, "Razão Social:", Edita("edtEMPRESA", "EMPRESA", 60));
    Rotulo(empresa, "Fantasia:", Edita("edtFANTASIA", "FANTASIA", 60));
    Rotulo(empresa, "CNPJ:", Edita("edtCNPJ", "CNPJ", 18));
    Rotulo(empresa, "I.E:", Edita("edtIE", "IE", 20));
    Rotulo(empresa, "Endereço:", Edita("edtENDERECO", "ENDERECO", 60));
    Rotulo(empresa, "Número: ", Edita("edtNUMERO", "NUMERO", 10));
    Rotulo(empresa, "Complemento:", Edita("edtCOMPLEMENTO", "COMPLEMENTO", 80));
    Rotulo(empresa, "Bairro:", Edita("edtBAIRRO", "BAIRRO", 50));
    sb_cidades = BotaoPicker("sb_cidades", "Pesquisa Cidade");
    connect(sb_cidades, &QPushButton::clicked, this, &TfcadConfiguracao::sb_cidadesClick);
    auto* cidade = new QHBoxLayout;
    // City and UF are bound read-only, so they cannot be typed; sb_cidades sits on the same row.
    cidade->addWidget(Edita("edtCIDADE", "CIDADE", 50, TDbBinding::TEdit().SomenteLeitura()), 1);
    cidade->addWidget(new QLabel("UF:"));
    QLineEdit* uf = Edita("edtUF", "UF", 2, TDbBinding::TEdit().SomenteLeitura());
    uf->setMaximumWidth(44);
    cidade->addWidget(uf);
    cidade->addWidget(sb_cidades);
    Rotulo(empresa, "Cidade:", cidade);
    // The CEP field passes Digitos(8) to the binding, with a maximum length of 8 characters.
    Rotulo(empresa, "CEP:", Edita("edtCEP", "CEP", 8, TDbBinding::TEdit().Digitos(8)));
    Rotulo(empresa, "Telefone:", Edita("edtTELEFONE", "TELEFONE", 20));
    Rotulo(empresa, "Mensagem:", Edita("edtMENSAGEM", "MENSAGEM", 30));
    auto* logo = new TDbImagem;
    logo->setObjectName("imgLOGOTIPO");
    logo->setFixedSize(150, 90);
    logo->setFrameShape(QFrame::Box);
    logo->setToolTip("Clique com o botão direito para carregar ou limpar a imagem");
    // The logo is bound to LOGOTIPO as an image, not through an edit.
    ds1->Imagem(logo, "LOGOTIPO");
    Rotulo(empresa, "Foto/Logotipo", logo);

    auto* salao = Formulario();
    Rotulo(salao, "M. Serviço:", Edita("edtMSNSERVICO", "MSNSERVICO", 15));
    Rotulo(salao, "% Serviço:", Edita("edtSERVICO", "SERVICO", 0, TDbBinding::TEdit().Casas(2)));
    Rotulo(salao, "Valor Couvert:", Edita("edtVCOUVERT", "VCOUVERT", 0, TDbBinding::TEdit().Casas(2)));
    auto* flags = new QGridLayout;
    const std::vector<QCheckBox*> marcas = {
        Marca("cbCOBRARSERVICO", "COBRARSERVICO", "Cobrar Serviço"),
        Marca("cbCOUVERT", "COUVERT", "Cobrar Couvert"),
        Marca("cbABREMESA", "ABREMESA", "Permite abrir mesa sem cadastro"),
        Marca("cbCUPONTELA", "CUPONTELA", "Imprimi cupom na tela"),
        Marca("cbESTOQUE", "ESTOQUE", "Controlar estoque"),
        Marca("cbIMPCAIXA", "IMPCAIXA", "Imprimi caixa ao fechar"),
        Marca("cbIMPCANCELAMENTO", "IMPCANCELAMENTO", "Imprimi cancelamento"),
        Marca("cbTABLETPF", "TABLETPF", "Pré-fechamento p/Tablet"),
        Marca("cbPEDISENHACOUVERT", "PEDISENHACOUVERT", "Pede Senha Couvert"),
        Marca("cbATIVAPROMO", "ATIVAPROMO", "Ativar promoção")};
    // Two columns, filled row by row: i=0 goes to (0,0), i=1 to (0,1), and i=9 to (4,1), so the
    // ten boxes fill five rows.
    for (size_t i = 0; i < marcas.size(); ++i) flags->addWidget(marcas[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
    salao->addRow(flags);
    auto* promocao = new QButtonGroup(this);
    promocao->setObjectName("rgPROMOCAO");
    auto* opcoes = new QHBoxLayout;
    // Buttons get ids 0 and 1 in the order added; the list given to ds1->Opcoes holds two values,
    // one per button.
    for (auto [id, texto] : {std::pair{0, "Quantidade de Visitas"}, std::pair{1, "Acúmulo de Pontos"}}) {
        auto* r = new QRadioButton(QString::fromUtf8(texto));
        promocao->addButton(r, id);
        opcoes->addWidget(r);
    }
    ds1->Opcoes(promocao, "PROMOCAO", {1, 2});
    salao->addRow(Grupo(" Opções de Promoção ", opcoes));
    auto* visitas = Formulario();
    Rotulo(visitas, "Qtd: ", Edita("edtVISITAS", "VISITAS", 0));
    Rotulo(visitas, "Desconto:", Edita("edtDESCPROMO", "DESCPROMO", 0, TDbBinding::TEdit().Casas(2)));
    auto* pontos = Formulario();
    Rotulo(pontos, "R$/Ponto:", Edita("edtPONTOVALOR", "PONTOVALOR", 0, TDbBinding::TEdit().Casas(2)));
    Rotulo(pontos, "Limite Resg.:", Edita("edtLIMITEPONTOS", "LIMITEPONTOS", 0));
    auto* promos = new QHBoxLayout;
    promos->addWidget(Grupo(" Promoção por visitas ", visitas));
    promos->addWidget(Grupo(" Promoção acúmulo de pontos ", pontos));
    salao->addRow(promos);
    auto* forma = new QComboBox;
    forma->setObjectName("cbFORMAPAGTO");
    // The combo lists qFormasPagto, showing DESCRICAO and binding CODIGO to FORMAPAGTO.
    ds1->Lookup(forma, "FORMAPAGTO", dm_.qFormasPagto, "CODIGO", "DESCRICAO");
    Rotulo(salao, "Forma de Pagto Vinculada", forma);
    // Both passwords use the binding's Senha option, unlike EditaSegredo, which only hides the
    // text on screen.
    Rotulo(salao, "Senha Master:", Edita("edtSENHAMASTER", "SENHAMASTER", 15, TDbBinding::TEdit().Senha()));
    Rotulo(salao, "Senha Couvert:", Edita("edtSENHACOUVERT", "SENHACOUVERT", 20, TDbBinding::TEdit().Senha()));

    auto* banco = Formulario();
    // The database, server and port fields are not registered with ds1, so qConfig does not fill
    // them.
    edtBanco = new QLineEdit;
    edtBanco->setObjectName("edtBanco");
    btn1 = BotaoPicker("btn1", "Procurar banco de dados");
    connect(btn1, &QPushButton::clicked, this, &TfcadConfiguracao::btn1Click);
    Rotulo(banco, "Dados:", Linha(edtBanco, btn1));
    edtServidor = new QLineEdit;
    edtServidor->setObjectName("edtServidor");
    Rotulo(banco, "Servidor:", edtServidor);
    edtPorta = new QLineEdit;
    edtPorta->setObjectName("edtPorta");
    // Digits and "*" only; Backspace, Enter and Escape work as usual.
    edtPorta->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9*]*"), edtPorta));
    Rotulo(banco, "Porta:", edtPorta);

    auto* fidelidade = Formulario();
    edtGrupo = new QLineEdit;
    edtGrupo->setObjectName("edtGrupo");
    Rotulo(fidelidade, "Cód. Grupo: ", edtGrupo);
    edtEmpresaFidelidade = new QLineEdit;
    edtEmpresaFidelidade->setObjectName("edtEmpresa");
    Rotulo(fidelidade, "Cód. Empresa: ", edtEmpresaFidelidade);
    cbFidelidade = new QCheckBox("Ativar");
    cbFidelidade->setObjectName("cbFidelidade");
    // clicked fires only on user clicks, not on setChecked calls made by code, so filling the box
    // does not run the handler.
    connect(cbFidelidade, &QCheckBox::clicked, this, &TfcadConfiguracao::cbFidelidadeClick);
    fidelidade->addRow(cbFidelidade);

    auto* direita = new QVBoxLayout;
    auto* painelBanco = Grupo("Banco de Dados", banco);
    painelBanco->setObjectName("pnlBanco");
    direita->addWidget(painelBanco);
    direita->addWidget(Grupo(" Cartão Fidelidade ", fidelidade));
    direita->addStretch();

    auto* pagina = new QWidget;
    auto* l = new QHBoxLayout(pagina);
    // Empresa, Salão and the right-hand column share the width 5:5:3.
    l->addWidget(Grupo("Empresa", empresa), 5);
    l->addWidget(Grupo("Salão", salao), 5);
    l->addLayout(direita, 3);
    return pagina;
}

QWidget* TfcadConfiguracao::MontaNFCe() {
    auto* numeracao = Formulario();
    Rotulo(numeracao, "Número:", Edita("edtGERAL_NFCE", "GERAL_NFCE", 0));
    Rotulo(numeracao, "Lote:", Edita("edtGERAL_LOTE", "GERAL_LOTE", 0));
    Rotulo(numeracao, "Série: ", Edita("edtGERAL_SERIE", "GERAL_SERIE", 0));
    Rotulo(numeracao, "ID Token:", Edita("edtGERAL_IDTOKEN", "GERAL_IDTOKEN", 6, TDbBinding::TEdit().SemMaiusculas()));
    // The token goes through EditaSegredo, so it is shown as dots but stored as typed.
    Rotulo(numeracao, "Token/CSC:", EditaSegredo("edtGERAL_TOKEN", "GERAL_TOKEN", 60));
    Rotulo(numeracao, "Alíquota Simples",
           Edita("edtALIQUOTA_SIMPLES", "ALIQUOTA_SIMPLES", 0, TDbBinding::TEdit().Casas(2)));
    auto* copias = new QSpinBox;
    copias->setObjectName("spDANFE_COPIAS");
    // Copies are limited to 1 through 10; the spin box clamps any stored value outside that range.
    copias->setRange(1, 10);
    ds1->Numero(copias, "DANFE_COPIAS");
    Rotulo(numeracao, "Número de Cópias", copias);
    numeracao->addRow(Marca("cbGERAL_ATUXML", "GERAL_ATUXML", "Atualizar XML"));
    numeracao->addRow(Marca("cbGERAL_EXIBIRERROSHEMA", "GERAL_EXIBIRERROSHEMA", "Exibir Erro Schema"));

    auto* certificado = Formulario();
    // Kept as members so the certificate buttons can reach the serial and password fields.
    edtCertSerie = Edita("edtCERT_SERIE", "CERT_SERIE", 100);
    btcert1 = BotaoDaConfiguracao("Da pasta...", "btcert1");
    btcert1->setToolTip("Lista os certificados da pasta Certificados e diz quais não abrem com a senha");
    btcert2 = BotaoDaConfiguracao("Escolher...", "btcert2");
    btcert2->setToolTip("Escolhe um certificado da pasta Certificados ou de um token");
    connect(btcert1, &QPushButton::clicked, this, &TfcadConfiguracao::btcert1Click);
    connect(btcert2, &QPushButton::clicked, this, &TfcadConfiguracao::btcert2Click);
    auto* serie = new QHBoxLayout;
    serie->addWidget(edtCertSerie, 1);
    serie->addWidget(btcert1);
    serie->addWidget(btcert2);
    Rotulo(certificado, "Número de Série:", serie);
    edtCertSenha = EditaSegredo("edtCERT_SENHA", "CERT_SENHA", 20);
    Rotulo(certificado, "Senha:", edtCertSenha);
    btValidade = BotaoDaConfiguracao("Data de Validade", "btValidade");
    btStatus = BotaoDaConfiguracao("Status do WebService", "btStatus");
    connect(btValidade, &QPushButton::clicked, this, &TfcadConfiguracao::btValidadeClick);
    connect(btStatus, &QPushButton::clicked, this, &TfcadConfiguracao::btStatusClick);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btValidade);
    botoes->addWidget(btStatus);
    certificado->addRow(botoes);

    auto* ws = Formulario();
    auto* ambiente = new QButtonGroup(this);
    ambiente->setObjectName("rgWS_AMBIENTE");
    auto* opcoes = new QHBoxLayout;
    for (auto [id, texto] : {std::pair{0, "Produção"}, std::pair{1, "Homologação"}}) {
        auto* r = new QRadioButton(QString::fromUtf8(texto));
        ambiente->addButton(r, id);
        opcoes->addWidget(r);
    }
    // Same pattern as the promotion group: ids 0 and 1, with two values for ds1->Opcoes.
    ds1->Opcoes(ambiente, "WS_AMBIENTE", {1, 2});
    ws->addRow(Grupo(" Ambiente ", opcoes));
    ws->addRow(Marca("cbWS_VISUALIZAR", "WS_VISUALIZAR", "Visualizar Mensagens"));
    cbSSL = new QComboBox;
    cbSSL->setObjectName("cbSSL");
    std::vector<std::pair<std::string, TDbValue>> tipos;
    // Each item stores its own index as the field value, so the stored WSSSL is the position in
    // TiposSSL().
    for (size_t i = 0; i < TiposSSL().size(); ++i) tipos.emplace_back(TiposSSL()[i], TDbValue(static_cast<int>(i)));
    ds1->Lista(cbSSL, "WSSSL", tipos);
    Rotulo(ws, "Segurança (SSL/TLS)", cbSSL);

    // The folders in two columns of label and picker.
    auto* arquivos = new QGridLayout;
    int posicao = 0;
    // Places entries two per row: the label goes in column (p%2)×2 and the field just to its
    // right. For p=3 that is row 1, label in column 2, field in column 3.
    auto pasta = [&](const char* rotulo, QWidget* linha) {
        auto* r = new QLabel(QString::fromUtf8(rotulo));
        arquivos->addWidget(r, posicao / 2, (posicao % 2) * 2, Qt::AlignRight);
        arquivos->addWidget(linha, posicao / 2, (posicao % 2) * 2 + 1);
        ++posicao;
    };
    // Each Pasta call replaces linha with a new row widget, so pasta must be called right after
    // it, before the next Pasta.
    QWidget* linha = nullptr;
    Pasta("edtARQ_DIRNFE", "ARQ_DIRNFE", linha);
    pasta("Pasta de Arquivos da NFCe", linha);
    Pasta("edtARQ_DIRCANCELADAS", "ARQ_DIRCANCELADAS", linha);
    pasta("Pasta de Arquivos das NFCe Canceladas", linha);
    Pasta("edtARQ_DIRCCE", "ARQ_DIRCCE", linha);
    pasta("Pasta de Arquivos CCe - Carta de Correção", linha);
    Pasta("edtARQ_DIRDEPC", "ARQ_DIRDEPC", linha);
    pasta("Pasta de Arquivos DPEC", linha);
    Pasta("edtARQ_DIRINUTILIZADAS", "ARQ_DIRINUTILIZADAS", linha);
    pasta("Pasta de Arquivos Inutilização", linha);
    Pasta("edtARQ_DIREVENTO", "ARQ_DIREVENTO", linha);
    pasta("Pasta de Arquivos Eventos", linha);
    Pasta("edtGERAL_DIRSCHEMAS", "GERAL_DIRSCHEMAS", linha);
    pasta("Pasta de Arquivos dos Schemas", linha);
    edtLogo = Edita("edtDANFE_LOGO", "DANFE_LOGO", 200, TDbBinding::TEdit().SemMaiusculas());
    // Pushed after the seven pickers from Pasta, so it is the eighth element of btDir. Unlike
    // them, it runs btDir8Click rather than btDirClick.
    QPushButton* btDir8 = BotaoPicker("btDir8", "Selecione o Logo");
    btDir.push_back(btDir8);
    connect(btDir8, &QPushButton::clicked, this, &TfcadConfiguracao::btDir8Click);
    linha = new QWidget;
    linha->setLayout(Linha(edtLogo, btDir8));
    pasta("Logotipo da NFCe", linha);
    // Only the two field columns stretch; the label columns keep their natural width.
    arquivos->setColumnStretch(1, 1);
    arquivos->setColumnStretch(3, 1);
    const std::vector<QCheckBox*> marcas = {
        Marca("cbARQ_SALVAR", "ARQ_SALVAR", "Salvar Arquivos em Pastas Separadas"),
        Marca("cbARQ_PASTAMENSAL", "ARQ_PASTAMENSAL", "Criar Pastas Mensalmente"),
        Marca("cbARQ_ADDLITERAL", "ARQ_ADDLITERAL", "Adicionar Literal no Nome das Pastas"),
        Marca("cbARQ_SEPARARCNPJ", "ARQ_SEPARARCNPJ", "Separar Arquivos por CNPJ"),
        Marca("cbARQ_SEPARARMODELO", "ARQ_SEPARARMODELO", "Separar Por Modelo de DF"),
        Marca("cbARQ_SALVARPATCHEVENTO", "ARQ_SALVARPATCHEVENTO", "Salvar Arquivos de Eventos")};
    auto* opcoesArquivos = new QGridLayout;
    // Three per row: the six boxes fill two rows.
    for (size_t i = 0; i < marcas.size(); ++i)
        opcoesArquivos->addWidget(marcas[i], static_cast<int>(i / 3), static_cast<int>(i % 3));
    // Rounding up skips a half-filled last row. After eight entries posicao is 8 and the options
    // go to row 4; with 7 entries they would also go to row 4. They span all four columns.
    arquivos->addLayout(opcoesArquivos, (posicao + 1) / 2, 0, 1, 4);

    auto* meio = new QVBoxLayout;
    meio->addWidget(Grupo("Certificado", certificado));
    meio->addWidget(Grupo("WebService", ws));
    meio->addStretch();
    auto* cima = new QHBoxLayout;
    // Aligned to the top so the numbering group does not stretch to the height of the certificate
    // and web-service column.
    cima->addWidget(Grupo("Numeração", numeracao), 1, Qt::AlignTop);
    cima->addLayout(meio, 1);
    auto* pagina = new QWidget;
    auto* l = new QVBoxLayout(pagina);
    l->addLayout(cima);
    l->addWidget(Grupo("Arquivos", arquivos));
    l->addStretch();
    return pagina;
}

QWidget* TfcadConfiguracao::MontaMEI() {
    auto* texto = new QLabel(
        "O Microempreendedor Individual (MEI) pode estar dispensado da emissão de NFC-e ou CF-e nas vendas ao "
        "consumidor final, conforme a legislação do seu estado.\n\n"
        "Quem é obrigado a emitir o documento fiscal e não o emite está sujeito a multas e outras penalidades "
        "previstas na legislação tributária.");
    texto->setWordWrap(true);
    cbMEI = Marca("cbMEI", "MEI", "Não sou obrigado a emitir NFCe ou CFe.");
    // The handler is wired to clicked, so it runs on a user click but not when the binding sets
    // the box.
    connect(cbMEI, &QCheckBox::clicked, this, &TfcadConfiguracao::cbMEIClick);
    auto* crt = new QButtonGroup(this);
    crt->setObjectName("rgCRT");
    auto* opcoes = new QVBoxLayout;
    for (auto [id, t] : {std::pair{0, "Simples Nacional"}, std::pair{1, "Simples Nacional - Excesso Receita"},
                         std::pair{2, "Tributação Normal"}}) {
        auto* r = new QRadioButton(QString::fromUtf8(t));
        crt->addButton(r, id);
        opcoes->addWidget(r);
    }
    // Three buttons with ids 0 to 2 and three values for ds1->Opcoes, one per button.
    ds1->Opcoes(crt, "CRT", {1, 2, 3});
    // Kept as a member so code outside this method can reach the tax-regime group.
    grpCRT = Grupo(" Enquadramento Tributário ", opcoes);
    grpCRT->setObjectName("grpCRT");
    auto* pagina = new QWidget;
    auto* l = new QVBoxLayout(pagina);
    l->addWidget(texto);
    l->addWidget(cbMEI);
    l->addWidget(grpCRT);
    l->addStretch();
    return pagina;
}

QWidget* TfcadConfiguracao::MontaFiscais() {
    auto* email = Formulario();
    Rotulo(email, "Servidor SMTP", Edita("edtSMTPHOST", "SMTPHOST", 150, TDbBinding::TEdit().SemMaiusculas()));
    Rotulo(email, "Porta", Edita("edtSMTPPORTA", "SMTPPORTA", 10));
    Rotulo(email, "Usuário", Edita("edtSMTPUSER", "SMTPUSER", 80, TDbBinding::TEdit().SemMaiusculas()));
    Rotulo(email, "Senha", EditaSegredo("edtSMTPSENHA", "SMTPSENHA", 30));
    Rotulo(email, "Assunto", Edita("edtSMTPASSUNTO", "SMTPASSUNTO", 150, TDbBinding::TEdit().SemMaiusculas()));
    Rotulo(email, "Email Emissor", Edita("edtSMTPEMAIL", "SMTPEMAIL", 100, TDbBinding::TEdit().SemMaiusculas()));
    // The long message is kept as typed, through a plain edit of one paragraph.
    Rotulo(email, "Mensagem", Edita("edtSMTPMENSAGEM", "SMTPMENSAGEM", 0, TDbBinding::TEdit().SemMaiusculas()));
    email->addRow(Marca("cbSMTPSEGURO", "SMTPSEGURO", "Conexão Segura (SSL)"));
    email->addRow(Marca("cbSMTPTLS", "SMTPTLS", "Requer autenticação (TLS)"));

    btnInutilizar = BotaoDaConfiguracao("Inutilizar Numeração", "btnInutilizar");
    JvTransparentButton1 = BotaoDaConfiguracao("Consultar pela Chave", "JvTransparentButton1");
    btnCancChave = BotaoDaConfiguracao("Cancelamento pela Chave", "btnCancChave");
    btnCancXML = BotaoDaConfiguracao("Cancelamento pelo XML", "btnCancXML");
    connect(btnInutilizar, &QPushButton::clicked, this, &TfcadConfiguracao::btnInutilizarClick);
    connect(JvTransparentButton1, &QPushButton::clicked, this, &TfcadConfiguracao::JvTransparentButton1Click);
    connect(btnCancChave, &QPushButton::clicked, this, &TfcadConfiguracao::btnCancChaveClick);
    connect(btnCancXML, &QPushButton::clicked, this, &TfcadConfiguracao::btnCancXMLClick);
    auto* consultas = new QVBoxLayout;
    consultas->addWidget(JvTransparentButton1);
    consultas->addStretch();
    auto* cancelamentos = new QVBoxLayout;
    cancelamentos->addWidget(btnInutilizar);
    cancelamentos->addWidget(btnCancChave);
    cancelamentos->addWidget(btnCancXML);
    cancelamentos->addStretch();

    auto* direita = new QVBoxLayout;
    direita->addWidget(Grupo(" Consultas ", consultas));
    direita->addWidget(Grupo(" Cancelamentos e Inutilização NFCe ", cancelamentos));
    // The IBPT group wraps the form built by MontaTabelaIBPT.
    direita->addWidget(Grupo(" Tabela IBPT ", MontaTabelaIBPT()));
    direita->addStretch();
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(Grupo(" Configuração para envio de NFCe por Email ", email));
    esquerda->addWidget(Grupo(" Conta para envio de NFCe's ao contador ", MontaContaEnvio()));
    esquerda->addStretch();
    auto* pagina = new QWidget;
    auto* l = new QHBoxLayout(pagina);
    l->addLayout(esquerda, 3);
    // The e-mail forms take three fifths of the width and the action groups two fifths.
    l->addLayout(direita, 2);
    return pagina;
}

// The account "Envio de NFCe's por email" sends the period's files with.
QFormLayout* TfcadConfiguracao::MontaContaEnvio() {
    auto* conta = Formulario();
    Rotulo(conta, "Servidor SMTP", Edita("edtMAIL_HOST", "MAIL_HOST", 100, TDbBinding::TEdit().SemMaiusculas()));
    Rotulo(conta, "Porta", Edita("edtMAIL_PORTA", "MAIL_PORTA", 10));
    Rotulo(conta, "Usuário", Edita("edtMAIL_USER", "MAIL_USER", 30, TDbBinding::TEdit().SemMaiusculas()));
    Rotulo(conta, "Senha", EditaSegredo("edtMAIL_SENHA", "MAIL_SENHA", 30));
    Rotulo(conta, "Email Remetente", Edita("edtMAIL_EMAIL", "MAIL_EMAIL", 100, TDbBinding::TEdit().SemMaiusculas()));
    conta->addRow(Marca("cbMAIL_SSL", "MAIL_SSL", "Conexão Segura (TLS)"));
    return conta;
}

// Where "Online" of the tax-table import downloads the CSV from.
QFormLayout* TfcadConfiguracao::MontaTabelaIBPT() {
    auto* tabela = Formulario();
    QLineEdit* url = Edita("edtURLIBPT", "URLIBPT", 250, TDbBinding::TEdit().SemMaiusculas());
    // The placeholder is only a hint; nothing here checks the address.
    url->setPlaceholderText("https://...");
    Rotulo(tabela, "Endereço (https)", url);
    return tabela;
}

// Every widget on this tab is unbound; its values are set and read outside ds1.
QWidget* TfcadConfiguracao::MontaTerminal() {
    auto* f = Formulario();
    cbComportamento = new QComboBox;
    cbComportamento->setObjectName("cbComportamento");
    cbComportamento->addItems({"SERVIDOR", "CLIENTE"});
    Rotulo(f, "Comportamento", cbComportamento);
    ckImpLocal = new QCheckBox("Impressora do caixa será local");
    ckImpLocal->setObjectName("ckImpLocal");
    f->addRow(ckImpLocal);
    cbImpressora = new QComboBox;
    cbImpressora->setObjectName("cbImpressora");
    // Editable, so a queue or port that is not listed can still be typed.
    cbImpressora->setEditable(true);
    cbImpressora->setToolTip("As filas de impressão (CUPS) e as portas encontradas neste computador");
    Rotulo(f, "Impressora", cbImpressora);
    ckVisualizar = new QCheckBox("Visualizar antes de imprimir");
    ckVisualizar->setObjectName("ckVisualizar");
    f->addRow(ckVisualizar);
    auto* pagina = new QWidget;
    auto* l = new QVBoxLayout(pagina);
    auto* g = Grupo("Terminal", f);
    g->setMaximumWidth(640);
    l->addWidget(g);
    l->addStretch();
    return pagina;
}

QWidget* TfcadConfiguracao::MontaMobile() {
    auto* f = Formulario();
    // "8082" is only the starting text until something else sets the field.
    edtPortaRDW = new QLineEdit("8082");
    edtPortaRDW->setObjectName("edtPortaRDW");
    edtPortaRDW->setMaximumWidth(120);
    Rotulo(f, "Porta:", edtPortaRDW);
    swAbreRDW = new QCheckBox;
    swAbreRDW->setObjectName("swAbreRDW");
    swAbreRDW->setAccessibleName("Abrir ao iniciar");
    Rotulo(f, "Abrir ao iniciar:", swAbreRDW);
    edtUsuarioApp = new QLineEdit;
    edtUsuarioApp->setObjectName("edtUsuarioApp");
    // User and password are read-only here and are shown, not edited.
    edtUsuarioApp->setReadOnly(true);
    edtUsuarioApp->setMaximumWidth(240);
    Rotulo(f, "Usuário do app:", edtUsuarioApp);
    edtSenhaApp = new QLineEdit;
    edtSenhaApp->setObjectName("edtSenhaApp");
    edtSenhaApp->setReadOnly(true);
    edtSenhaApp->setEchoMode(QLineEdit::Password);
    edtSenhaApp->setContextMenuPolicy(Qt::NoContextMenu);
    edtSenhaApp->setMaximumWidth(240);
    btnMostrarSenhaApp = new QPushButton("Mostrar");
    btnMostrarSenhaApp->setObjectName("btnMostrarSenhaApp");
    btnMostrarSenhaApp->setCheckable(true);
    // toggled also fires when code calls setChecked, and each change runs inside ExecutaComGuarda.
    connect(btnMostrarSenhaApp, &QPushButton::toggled, this,
            [this](bool mostra) { ExecutaComGuarda([&] { btnMostrarSenhaAppClick(mostra); }); });
    auto* senha = new QHBoxLayout;
    senha->addWidget(edtSenhaApp);
    senha->addWidget(btnMostrarSenhaApp);
    senha->addStretch();
    Rotulo(f, "Senha do app:", senha);
    lblParApp = new QLabel;
    lblParApp->setObjectName("lblParApp");
    lblParApp->setWordWrap(true);
    f->addRow(lblParApp);
    lblIP = new QLabel("IP: ");
    lblIP->setObjectName("lblIP");
    QFont grande = lblIP->font();
    // The IP label is drawn 4 points larger than the default font, in bold, so it can be read from
    // a distance.
    grande.setPointSize(grande.pointSize() + 4);
    grande.setBold(true);
    lblIP->setFont(grande);
    auto* endereco = new QLabel("O aplicativo Comanda Mobile dos garçons se conecta a este terminal pelo endereço IP e "
                                "pela porta acima; os aparelhos devem estar na mesma rede do terminal.");
    endereco->setObjectName("lblEndereco");
    endereco->setWordWrap(true);
    auto* pagina = new QWidget;
    auto* l = new QVBoxLayout(pagina);
    auto* g = Grupo("Comanda Mobile", f);
    g->setMaximumWidth(640);
    l->addWidget(g);
    l->addWidget(lblIP);
    l->addWidget(endereco);
    l->addStretch();
    return pagina;
}
