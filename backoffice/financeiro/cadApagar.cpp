#include "backoffice/financeiro/cadApagar.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "backoffice/financeiro/urelApagar.h"
#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/ui/CampoData.h"
#include "platform/ui/Dialogs.h"
#include "pos/comum/uGradeDados.h"
#include "pos/core/funcoes.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {

TDescricaoCadastro Descricao(TDM& dm) {
    TDescricaoCadastro d;
    d.titulo = "Contas a Pagar";
    d.tabela = "apagar";
    d.dados = &dm.qApagar;
    d.abreEmConsulta = true;
    d.ocultasNaGrade = {"FORCAD", "FORNECEDOR"};
    d.obrigatorios = {{"VENCIMENTO", "Vencimento"}, {"NOMEFOR", "Fornecedor"}};
    return d;
}

QLineEdit* Edit(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    return e;
}

QDoubleSpinBox* Dinheiro(QWidget* pai, const char* nome) {
    auto* s = new QDoubleSpinBox(pai);
    s->setObjectName(nome);
    s->setDecimals(2);
    s->setRange(0, 999999999.99);  // a surcharge or discount is never negative
    s->setButtonSymbols(QAbstractSpinBox::NoButtons);
    s->setAlignment(Qt::AlignRight);
    return s;
}

QPushButton* Botao(const char* texto, const char* nome, QWidget* pai) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    b->setMinimumHeight(30);
    return b;
}

} // namespace

TfcadApagar::TfcadApagar(TDM& dm, TCaixaApagar caixa, QWidget* dono)
    : TfCadastroBase(dm, Descricao(dm), dono), caixa_(std::move(caixa)), rel_(std::make_unique<TrelApagar>(dm.qApagar)) {
    setObjectName("fcadApagar");
    MontaCadastro();
    MontaPagamento();
    MontaConsulta();
}

TfcadApagar::~TfcadApagar() = default;

void TfcadApagar::MontaCadastro() {
    dbedtCODIGO = Edita("dbedtCODIGO", "CODIGO", TDbBinding::TEdit().Digitos(6).SomenteLeitura(), 90);
    Campo("Código:", dbedtCODIGO);
    dbedtNOMEFOR = Edita("dbedtNOMEFOR", "NOMEFOR");
    dbedtNOMEFOR->setMaxLength(60);
    Campo("Fornecedor:", dbedtNOMEFOR);
    dbedtVALOR = Edita("dbedtVALOR", "VALOR", TDbBinding::TEdit().Casas(2), 140);
    Campo("Valor:", dbedtVALOR);
    dbedtVENCIMENTO = Edita("dbedtVENCIMENTO", "VENCIMENTO", TDbBinding::TEdit().Data(), 140);
    Campo("Vencimento:", dbedtVENCIMENTO);
    dbedtREFERENCIA = Edita("dbedtREFERENCIA", "REFERENCIA");
    dbedtREFERENCIA->setMaxLength(150);
    Campo("Referência:", dbedtREFERENCIA);
    struct {
        QLineEdit** edit;
        const char* nome;
        const char* campo;
        const char* rotulo;
        TDbBinding::TEdit opcoes;
    } somenteLeitura[] = {
        {&dbedtACRESCIMO, "dbedtACRESCIMO", "ACRESCIMO", "Acréscimo:", TDbBinding::TEdit().Casas(2).SomenteLeitura()},
        {&dbedtDESCONTO, "dbedtDESCONTO", "DESCONTO", "Desconto:", TDbBinding::TEdit().Casas(2).SomenteLeitura()},
        {&dbedtPAGO, "dbedtPAGO", "PAGO", "A Pagar:", TDbBinding::TEdit().Casas(2).SomenteLeitura()},
        {&dbedtDATAPAG, "dbedtDATAPAG", "DATAPAG", "Data Pagto:", TDbBinding::TEdit().Data().SomenteLeitura()},
        {&dbedtCAIXA, "dbedtCAIXA", "CAIXA", "Lançar no Caixa:", TDbBinding::TEdit().SomenteLeitura()},
    };
    for (auto& c : somenteLeitura) {
        *c.edit = Edita(c.nome, c.campo, c.opcoes, 140);
        Campo(c.rotulo, *c.edit);
    }
    btnPagar = Botao("Pagar Conta", "btnPagar", pgCadastro);
    connect(btnPagar, &QPushButton::clicked, this, [this] { ExecutaComGuarda([this] { btnPagarClick(); }); });
    Formulario()->addRow("", btnPagar);
}

void TfcadApagar::MontaPagamento() {
    pnlPagamento = new QFrame(pgCadastro);
    pnlPagamento->setObjectName("pnlPagamento");
    pnlPagamento->setFrameShape(QFrame::Box);
    pnlPagamento->setAutoFillBackground(true);
    auto* v = new QVBoxLayout(pnlPagamento);
    auto* titulo = new QLabel("Pagamento", pnlPagamento);
    QFont fonte = titulo->font();
    fonte.setBold(true);
    fonte.setPointSize(fonte.pointSize() + 2);
    titulo->setFont(fonte);
    v->addWidget(titulo);
    auto* f = new QFormLayout;
    edtValor = Edit(pnlPagamento, "edtValor");
    edtValor->setReadOnly(true);
    edtValor->setAlignment(Qt::AlignRight);
    f->addRow("Valor :", edtValor);
    edtAcrescimo = Dinheiro(pnlPagamento, "edtAcrescimo");
    f->addRow("Acréscimo :", edtAcrescimo);
    edtDesconto = Dinheiro(pnlPagamento, "edtDesconto");
    f->addRow("Desconto :", edtDesconto);
    edtApagar = Edit(pnlPagamento, "edtApagar");
    edtApagar->setReadOnly(true);
    edtApagar->setAlignment(Qt::AlignRight);
    edtApagar->setStyleSheet("QLineEdit { color: red; background: yellow; font-weight: bold; }");
    f->addRow("Valor a Pagar :", edtApagar);
    edtDatapag = CampoData("edtDatapag", pnlPagamento);
    f->addRow("Data do Pagamento :", edtDatapag);
    ckCaixa = new QCheckBox(pnlPagamento);
    ckCaixa->setObjectName("ckCaixa");
    ckCaixa->setChecked(true);
    f->addRow("Lançar no Caixa :", ckCaixa);
    v->addLayout(f);
    auto* botoes = new QHBoxLayout;
    btnConfirmar = Botao("Confirmar", "btnConfirmar", pnlPagamento);
    btnCancelarPag = Botao("Cancelar", "btnCancelarPag", pnlPagamento);
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelarPag);
    v->addLayout(botoes);
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { ExecutaComGuarda([this] { btnConfirmarClick(); }); });
    connect(btnCancelarPag, &QPushButton::clicked, this, [this] { ExecutaComGuarda([this] { btnCancelarPagClick(); }); });
    connect(edtAcrescimo, &QDoubleSpinBox::valueChanged, this, [this] { CalculaAPagar(); });
    connect(edtDesconto, &QDoubleSpinBox::valueChanged, this, [this] { CalculaAPagar(); });
    pnlPagamento->adjustSize();
    pnlPagamento->move(420, 20);
    pnlPagamento->setVisible(false);
}

void TfcadApagar::MontaConsulta() {
    // The list of bills has its own buttons in place of the search.
    rgOpcao->setVisible(false);
    edtValorPesquisa->setVisible(false);
    for (QLabel* l : pgConsulta->findChildren<QLabel*>())
        if (l->buddy() == edtValorPesquisa || l->text() == "Valor da pesquisa") l->setVisible(false);
    auto* barra = new QHBoxLayout;
    btnTodas = Botao("Todas", "btnTodas", pgConsulta);
    btnVencidas = Botao("Vencidas", "btnVencidas", pgConsulta);
    btnVencendoHoje = Botao("Vencendo Hoje", "btnVencendoHoje", pgConsulta);
    btnPagas = Botao("Pagas", "btnPagas", pgConsulta);
    for (QPushButton* b : {btnTodas, btnVencidas, btnVencendoHoje, btnPagas}) barra->addWidget(b);
    auto* periodo = new QGroupBox(" Vencimento  ", pgConsulta);
    auto* datas = new QHBoxLayout(periodo);
    edataini = CampoData("edataini", periodo);
    edatafim = CampoData("edatafim", periodo);
    datas->addWidget(new QLabel("De", periodo));
    datas->addWidget(edataini);
    datas->addWidget(new QLabel("até", periodo));
    datas->addWidget(edatafim);
    barra->addWidget(periodo);
    barra->addStretch(1);
    static_cast<QVBoxLayout*>(pgConsulta->layout())->insertLayout(0, barra);
    connect(btnTodas, &QPushButton::clicked, this, [this] { ExecutaComGuarda([this] { btnTodasClick(); }); });
    connect(btnVencidas, &QPushButton::clicked, this, [this] { ExecutaComGuarda([this] { btnVencidasClick(); }); });
    connect(btnVencendoHoje, &QPushButton::clicked, this,
            [this] { ExecutaComGuarda([this] { btnVencendoHojeClick(); }); });
    connect(btnPagas, &QPushButton::clicked, this, [this] { ExecutaComGuarda([this] { btnPagasClick(); }); });
}

void TfcadApagar::PrimeiraLista(TDbDataSet& q) {
    q.SetSQL("select * from apagar a where a.datapag is null and a.vencimento <= :hoje");
    q.ParamByName("hoje").SetDate(Hoje());
}

void TfcadApagar::FormShow() {
    edataini->setDate(ParaQDate(Hoje()));
    edatafim->setDate(ParaQDate(Hoje()));
    pnlPagamento->setVisible(false);
    TfCadastroBase::FormShow();
    if (dbgrd1 && !corLigada_) {
        dbgrd1->Modelo().CorDaLinha = [this](int registro) { return CorDaConta(registro); };
        // White on red and on green, black on yellow; a row selected while the
        // list has not the focus is black on white.
        dbgrd1->Modelo().CorDoTexto = [this](int registro) {
            const QColor fundo = CorDaConta(registro);
            if (!fundo.isValid()) return QColor();
            return fundo == QColor(Qt::yellow) ? QColor(Qt::black) : QColor(Qt::white);
        };
        QPalette cores = dbgrd1->palette();
        cores.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
        cores.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
        dbgrd1->setPalette(cores);
        corLigada_ = true;
        dbgrd1->Mostra();
    }
    if (dbgrd1) dbgrd1->resizeColumnsToContents();
}

QColor TfcadApagar::CorDaConta(int registro) const {
    TDbDataSet& q = dm_.qApagar;
    const TDbValue* linha = q.RowAt(registro);
    const TDbValue& pagamento = linha[q.FieldDefs().IndexOf("DATAPAG")];
    const TDbValue& vencimento = linha[q.FieldDefs().IndexOf("VENCIMENTO")];
    if (!pagamento.IsNull()) return QColor(0, 160, 0);
    if (vencimento.IsNull()) return {};
    const double dia = DateOf(vencimento.AsDateTime()).Value(), hoje = DateOf(Hoje()).Value();
    if (dia < hoje) return QColor(230, 60, 60);
    if (dia == hoje) return QColor(Qt::yellow);
    return {};
}

void TfcadApagar::acoes(int acao) {
    TfCadastroBase::acoes(acao);
    const TDataSetState estado = dm_.qApagar.State();
    btnPagar->setEnabled(estado != TDataSetState::Insert && estado != TDataSetState::Edit);
    if (acao == 6) pgPaginas->setCurrentWidget(pgConsulta);
}

void TfcadApagar::Lista(const std::string& sql, bool periodo, const std::string& filtro) {
    TDbDataSet& q = dm_.qApagar;
    q.Close();
    q.SetSQL(sql);
    if (periodo) {
        q.ParamByName("dataini").SetDate(ParaData(edataini->date()));
        q.ParamByName("datafim").SetDate(ParaData(edatafim->date()));
    } else {
        q.ParamByName("hoje").SetDate(Hoje());
    }
    q.Open();
    dbgrd1->Mostra();
    MostraTotal();
    rel_->lblFiltro = filtro;
}

namespace {
std::string Periodo(const QDateEdit* ini, const QDateEdit* fim) {
    return "Período de " + ini->date().toString("dd/MM/yyyy").toStdString() + " até " +
           fim->date().toString("dd/MM/yyyy").toStdString();
}
} // namespace

void TfcadApagar::btnTodasClick() {
    Lista("select * from apagar where vencimento >= :dataini and vencimento <= :datafim", true,
          "Todas : " + Periodo(edataini, edatafim));
}

void TfcadApagar::btnVencidasClick() {
    Lista("select * from apagar where vencimento >= :dataini and vencimento <= :datafim and datapag is null", true,
          "Vencidas : " + Periodo(edataini, edatafim));
}

void TfcadApagar::btnVencendoHojeClick() {
    Lista("select * from apagar where vencimento = :hoje and datapag is null", false,
          "Vencendo Hoje : " + FormatBR::Data(Hoje()));
}

void TfcadApagar::btnPagasClick() {
    Lista("select * from apagar where datapag >= :dataini and datapag <= :datafim and datapag is not null", true,
          "Pagas : " + Periodo(edataini, edatafim));
}

double TfcadApagar::APagar() const {
    return Arredonda(2, dm_.qApagar.FieldByName("VALOR").AsDouble() + edtAcrescimo->value() - edtDesconto->value());
}

void TfcadApagar::CalculaAPagar() {
    if (!dm_.qApagar.Active() || dm_.qApagar.IsEmpty()) return;
    edtApagar->setText(QString::fromStdString(FormatBR::Numero(APagar(), 2)));
}

void TfcadApagar::btnPagarClick() {
    TDbDataSet& q = dm_.qApagar;
    if (!q.Active() || q.IsEmpty() || q.State() == TDataSetState::Insert || q.State() == TDataSetState::Edit) return;
    if (!q.FieldByName("DATAPAG").IsNull()) {
        Dialogs().ShowMessage("Conta já paga!");
        return;
    }
    edtValor->setText(QString::fromStdString(FormatBR::Numero(q.FieldByName("VALOR").AsDouble(), 2)));
    edtDatapag->setDate(ParaQDate(Hoje()));
    CalculaAPagar();
    pgPaginas->setCurrentWidget(pgCadastro);
    pnlPagamento->setVisible(true);
    pnlPagamento->raise();
    edtAcrescimo->setFocus();
    edtAcrescimo->selectAll();
}

void TfcadApagar::btnConfirmarClick() {
    if (!Dialogs().Ask("Confirma o pagamento da conta?", "Confirmação")) return;
    const double pago = APagar();
    if (pago < 0) {
        Dialogs().ShowTyped(MessageType::Error, "O desconto não pode ser maior que o valor da conta com o acréscimo!");
        return;
    }
    const bool noCaixa = ckCaixa->isChecked();
    if (noCaixa && caixa_.vcaixaaberto() != "S") {
        Dialogs().ShowTyped(MessageType::Error, "Não existe Caixa aberto!");
        return;
    }
    TDbDataSet& q = dm_.qApagar;
    q.Edit();
    q.FieldByName("CODCAIXA").SetInteger(caixa_.vncaixa());
    q.FieldByName("CAIXA").SetString(noCaixa ? "S" : "N");
    q.FieldByName("DATAPAG").SetDateTime(ParaData(edtDatapag->date()));
    q.FieldByName("DESCONTO").SetDouble(edtDesconto->value());
    q.FieldByName("ACRESCIMO").SetDouble(edtAcrescimo->value());
    q.FieldByName("PAGO").SetDouble(pago);
    q.Post();
    // Committed at once: a later rollback elsewhere must not undo a payment.
    dm_.transacao.CommitRetaining();
    pnlPagamento->setVisible(false);
}

void TfcadApagar::btnCancelarPagClick() {
    dm_.qApagar.Cancel();
    pnlPagamento->setVisible(false);
}

void TfcadApagar::Relatorios() {
    rel_->rel.Visualizar(this);
}
