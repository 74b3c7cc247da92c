/*
 * Accounts payable form built on TfCadastroBase over the shared data set dm_.qApagar. The
 * constructor adds the bill fields to the edit page, then a hidden payment panel floating over
 * that page, then list buttons and a due-date period on the list page. Every list goes through
 * Lista, which swaps the SQL and binds only the date parameters it uses; rows are coloured by
 * CorDaConta. A payment runs btnPagarClick (opens the panel and sets contaPagando_), then
 * btnConfirmarClick (rechecks the bill on the server and writes through pagamento_) or
 * btnCancelarPagClick. While contaPagando_ is nonzero, acoes is ignored and the rest of the form
 * is disabled.
 */
#include "backoffice/financeiro/cadApagar.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "backoffice/financeiro/urelApagar.h"
#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/CampoData.h"
#include "platform/ui/Dialogs.h"
#include "pos/comum/uGradeDados.h"
#include "pos/core/funcoes.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {

// The description tells the base form the table, the grid columns to hide or retitle, and the
// required fields with the labels used for them. The form opens on the list rather than on a
// record.
TDescricaoCadastro DescricaoApagar(TDM& dm) {
    TDescricaoCadastro d;
    d.titulo = "Contas a Pagar";
    d.tabela = "apagar";
    d.registro = "A conta a pagar";
    d.feminino = true;
    d.dados = &dm.qApagar;
    d.abreEmConsulta = true;
    d.ocultasNaGrade = {"FORCAD", "FORNECEDOR"};
    d.titulosNaGrade = {{"CODCAIXA", "Caixa do Pagamento"}};
    d.obrigatorios = {{"VENCIMENTO", "Vencimento"}, {"NOMEFOR", "Fornecedor"}};
    return d;
}

QLineEdit* Edit(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    return e;
}

// A surcharge or a discount: never negative, within a money column.
TCampoNumero* Dinheiro(QWidget* pai, const char* nome, const char* rotulo) {
    // The field starts at zero, so an untouched surcharge or discount leaves the amount to pay
    // equal to the bill's value.
    auto* s = new TCampoNumero(rotulo, 2, 0, 999999999.99, pai);
    s->setObjectName(nome);
    s->SetValor(0.0);
    return s;
}

QPushButton* BotaoDoApagar(const char* texto, const char* nome, QWidget* pai) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    b->setMinimumHeight(30);
    return b;
}

} // namespace

TfcadApagar::TfcadApagar(TDM& dm, TCaixaApagar caixa, QWidget* dono)
    : TfCadastroBase(dm, DescricaoApagar(dm), dono), caixa_(std::move(caixa)), rel_(std::make_unique<TrelApagar>(dm.qApagar)) {
    setObjectName("fcadApagar");
    MontaCadastro();
    MontaPagamento();
    MontaConsulta();
}

TfcadApagar::~TfcadApagar() = default;

void TfcadApagar::MontaCadastro() {
    // The code is only shown, never typed, with room for six digits.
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
    // These four fields are written only by the payment, so here they are bound read-only. Each
    // entry names the member that receives its edit.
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
    };
    // The created edit is stored through the member pointer, so dbedtACRESCIMO and the others are
    // set when the loop ends.
    for (auto& c : somenteLeitura) {
        *c.edit = Edita(c.nome, c.campo, c.opcoes, 140);
        Campo(c.rotulo, *c.edit);
    }
    // Whether the payment was taken from the register: set by "Pagar Conta".
    dbchkCAIXA = new QCheckBox(pgCadastro);
    dbchkCAIXA->setObjectName("dbchkCAIXA");
    ligacoes->Marca(dbchkCAIXA, "CAIXA");
    ligacoes->SomenteLeitura(dbchkCAIXA);
    Campo("Lançar no Caixa:", dbchkCAIXA);
    btnPagar = BotaoDoApagar("Pagar Conta", "btnPagar", pgCadastro);
    // Each button action runs inside ExecutaComGuarda, as do all the handlers this constructor
    // connects.
    connect(btnPagar, &QPushButton::clicked, this, [this] { ExecutaComGuarda([this] { btnPagarClick(); }); });
    Formulario()->addRow("", btnPagar);
}

void TfcadApagar::MontaPagamento() {
    // The panel is a child of the edit page, placed at a fixed position and hidden.
    // MostraPagamento shows it above the page's fields.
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
    edtAcrescimo = Dinheiro(pnlPagamento, "edtAcrescimo", "Acréscimo");
    f->addRow("Acréscimo :", edtAcrescimo);
    edtDesconto = Dinheiro(pnlPagamento, "edtDesconto", "Desconto");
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
    // The payment is recorded as taken from the register unless the user unchecks this box.
    ckCaixa->setChecked(true);
    f->addRow("Lançar no Caixa :", ckCaixa);
    v->addLayout(f);
    auto* botoes = new QHBoxLayout;
    btnConfirmar = BotaoDoApagar("Confirmar", "btnConfirmar", pnlPagamento);
    btnCancelarPag = BotaoDoApagar("Cancelar", "btnCancelarPag", pnlPagamento);
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelarPag);
    v->addLayout(botoes);
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { ExecutaComGuarda([this] { btnConfirmarClick(); }); });
    connect(btnCancelarPag, &QPushButton::clicked, this, [this] { ExecutaComGuarda([this] { btnCancelarPagClick(); }); });
    // The amount to pay is recomputed on every keystroke in either field.
    connect(edtAcrescimo, &QLineEdit::textChanged, this, [this] { CalculaAPagar(); });
    connect(edtDesconto, &QLineEdit::textChanged, this, [this] { CalculaAPagar(); });
    pnlPagamento->adjustSize();
    pnlPagamento->move(420, 20);
    pnlPagamento->setVisible(false);
}

void TfcadApagar::MontaConsulta() {
    // The list of bills has its own buttons in place of the search.
    rgOpcao->setVisible(false);
    edtValorPesquisa->setVisible(false);
    // The label of the hidden search field is found either by its buddy or by its text, and is
    // hidden too.
    for (QLabel* l : pgConsulta->findChildren<QLabel*>())
        if (l->buddy() == edtValorPesquisa || l->text() == "Valor da pesquisa") l->setVisible(false);
    auto* barra = new QHBoxLayout;
    btnTodas = BotaoDoApagar("Todas", "btnTodas", pgConsulta);
    btnVencidas = BotaoDoApagar("Vencidas", "btnVencidas", pgConsulta);
    btnVencendoHoje = BotaoDoApagar("Vencendo Hoje", "btnVencendoHoje", pgConsulta);
    btnPagas = BotaoDoApagar("Pagas", "btnPagas", pgConsulta);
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
    // The bar becomes the first row of the list page's vertical layout, above the grid.
    static_cast<QVBoxLayout*>(pgConsulta->layout())->insertLayout(0, barra);
    connect(btnTodas, &QPushButton::clicked, this, [this] { ExecutaComGuarda([this] { btnTodasClick(); }); });
    connect(btnVencidas, &QPushButton::clicked, this, [this] { ExecutaComGuarda([this] { btnVencidasClick(); }); });
    connect(btnVencendoHoje, &QPushButton::clicked, this,
            [this] { ExecutaComGuarda([this] { btnVencendoHojeClick(); }); });
    connect(btnPagas, &QPushButton::clicked, this, [this] { ExecutaComGuarda([this] { btnPagasClick(); }); });
}

void TfcadApagar::PrimeiraLista(TDbDataSet& q) {
    // The first list shows the bills still unpaid and due today or earlier, which are the same
    // ones coloured red or yellow.
    q.SetSQL("select * from apagar a where a.datapag is null and a.vencimento <= :hoje");
    q.ParamByName("hoje").SetDate(Hoje());
}

void TfcadApagar::FormShow() {
    // The period starts at InicioDoPeriodo and ends today, and the list buttons read it.
    edataini->setDate(ParaQDate(InicioDoPeriodo()));
    edatafim->setDate(ParaQDate(Hoje()));
    // The panel is hidden and contaPagando_ is cleared before the base shows the form, so no
    // earlier payment is left open.
    MostraPagamento(false);
    TfCadastroBase::FormShow();
    if (!dbgrd1) return;
    // The colour hooks and the palette are set once, even though FormShow can run several times.
    if (!corLigada_) {
        dbgrd1->Modelo().CorDaLinha = [this](int registro) { return CorDaConta(registro); };
        // White on red and on green, black on yellow; a row selected while the
        // list has not the focus is black on white.
        dbgrd1->Modelo().CorDoTexto = [this](int registro) {
            const QColor fundo = CorDaConta(registro);
            if (!fundo.isValid()) return QColor();
            return fundo == QColor(Qt::yellow) ? QColor(Qt::black) : QColor(Qt::white);
        };
        QPalette cores = dbgrd1->palette();
        // The inactive highlight colours apply only while the grid does not have the focus.
        cores.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
        cores.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
        dbgrd1->setPalette(cores);
        corLigada_ = true;
    }
    MostraLista();
}

// The period starts at the oldest unpaid bill's due date, so that every
// overdue bill is in it; today when none is older.
TDateTime TfcadApagar::InicioDoPeriodo() {
    // For example, if the oldest unpaid bill fell due 12 days ago, the period starts 12 days ago.
    // The minimum is null when no unpaid bill is older than today.
    TDbQuery q(dm_.Banco, &dm_.transacao);
    q.SetSQL("select min(vencimento) from apagar where datapag is null and vencimento < :hoje");
    q.ParamByName("hoje").SetDate(Hoje());
    q.Open();
    return q.Fields(0).IsNull() ? Hoje() : q.Fields(0).AsDateTime();
}

// The colour is read straight from the data set's row at `registro`, not from the current record.
// A paid bill is green whatever its due date. Only the day parts of the dates are compared: an
// unpaid bill due yesterday is red, one due today is yellow, and a later one or one with no date
// gets an invalid colour, meaning the grid default.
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
    if (contaPagando_ != 0) return;  // the payment panel finishes first
    TfCadastroBase::acoes(acao);
    const TDataSetState estado = dm_.qApagar.State();
    // "Pagar Conta" is off while a record is being inserted or edited, and btnPagarClick checks
    // the same states.
    btnPagar->setEnabled(estado != TDataSetState::Insert && estado != TDataSetState::Edit);
    if (acao == 6) pgPaginas->setCurrentWidget(pgConsulta);
}

void TfcadApagar::Lista(const std::string& sql, const std::string& filtro) {
    TDbDataSet& q = dm_.qApagar;
    q.Close();
    q.SetSQL(sql);
    // Only the parameters present in the SQL are bound. For example, "Vencendo Hoje" uses just
    // :hoje, while "Todas" uses :dataini and :datafim.
    const std::pair<const char*, TDateTime> datas[] = {
        {"dataini", ParaData(edataini->date())}, {"datafim", ParaData(edatafim->date())}, {"hoje", Hoje()}};
    for (const auto& [nome, data] : datas)
        if (TDbParam* p = q.Params().Find(nome)) p->SetDate(data);
    q.Open();
    MostraLista();
    // The report title is set after the list opens, so the report shows the filter of the rows in
    // the data set.
    rel_->lblFiltro = filtro;
}

void TfcadApagar::MostraLista() {
    dm_.qApagar.Last();
    dm_.qApagar.First();
    // The grid is redrawn with its columns sized to the new rows, and the total is updated below
    // it.
    dbgrd1->Mostra();
    dbgrd1->resizeColumnsToContents();
    MostraTotal();
}

namespace {
// Both dates are written as dd/MM/yyyy, for the report filter line.
std::string Periodo(const QDateEdit* ini, const QDateEdit* fim) {
    return "Período de " + ini->date().toString("dd/MM/yyyy").toStdString() + " até " +
           fim->date().toString("dd/MM/yyyy").toStdString();
}
} // namespace

void TfcadApagar::btnTodasClick() {
    Lista("select * from apagar where vencimento >= :dataini and vencimento <= :datafim",
          "Todas : " + Periodo(edataini, edatafim));
}

// Overdue: unpaid and due before today.
void TfcadApagar::btnVencidasClick() {
    Lista("select * from apagar where vencimento >= :dataini and vencimento <= :datafim and vencimento < :hoje "
          "and datapag is null",
          "Vencidas : " + Periodo(edataini, edatafim));
}

void TfcadApagar::btnVencendoHojeClick() {
    Lista("select * from apagar where vencimento = :hoje and datapag is null",
          "Vencendo Hoje : " + FormatBR::Data(Hoje()));
}

void TfcadApagar::btnPagasClick() {
    // Paid bills are filtered by payment date, not by due date.
    Lista("select * from apagar where datapag >= :dataini and datapag <= :datafim and datapag is not null",
          "Pagas : " + Periodo(edataini, edatafim));
}

Currency TfcadApagar::APagar() const {
    // The amount to pay is the value plus the surcharge minus the discount. For example, 100.00 +
    // 5.00 − 10.00 gives 95.00.
    return dm_.qApagar.FieldByName("VALOR").AsCurrency() + edtAcrescimo->Moeda() - edtDesconto->Moeda();
}

// While a field holds no valid amount the amount to pay is left empty.
void TfcadApagar::CalculaAPagar() {
    // With no current bill there is no value to start from, and the field is left as it is.
    if (!dm_.qApagar.Active() || dm_.qApagar.IsEmpty()) return;
    try {
        edtApagar->setText(QString::fromStdString(FormatBR::Numero(APagar(), 2)));
    } catch (const EConvertError&) {
        edtApagar->clear();
    }
}

void TfcadApagar::MostraPagamento(bool visivel) {
    // Clearing contaPagando_ when the panel hides is what lets acoes run again and makes
    // "Confirmar" do nothing.
    if (!visivel) contaPagando_ = 0;
    pnlPagamento->setVisible(visivel);
    // The toolbar, list page, Pagar button and tabs are disabled while the panel is open, so the
    // form cannot be used otherwise during a payment.
    const std::vector<QWidget*> resto = {pnlBotoes, pgConsulta, btnPagar, pgPaginas->tabBar()};
    for (QWidget* w : resto) w->setEnabled(!visivel);
    if (visivel) pnlPagamento->raise();
}

// The bill is read again from the server, not from the loaded list. The method returns false,
// after telling the user, when the bill is gone or already has a payment date.
bool TfcadApagar::ContaAPagar(int codigo) {
    TDbQuery q(dm_.Banco, &dm_.transacao);
    q.SetSQL("select datapag from apagar where codigo = :codigo");
    q.ParamByName("codigo").SetInteger(codigo);
    q.Open();
    if (q.IsEmpty()) {
        Dialogs().ShowTyped(MessageType::Error, "A conta não existe mais!");
        return false;
    }
    if (!q.Fields(0).IsNull()) {
        Dialogs().ShowMessage("Conta já paga!");
        return false;
    }
    return true;
}

void TfcadApagar::btnPagarClick() {
    TDbDataSet& q = dm_.qApagar;
    // Nothing opens on an empty or closed list, or while a record is being inserted or edited.
    if (!q.Active() || q.IsEmpty() || q.State() == TDataSetState::Insert || q.State() == TDataSetState::Edit) return;
    if (!q.FieldByName("DATAPAG").IsNull()) {
        Dialogs().ShowMessage("Conta já paga!");
        return;
    }
    // The code is kept so that confirmation pays this bill even if the current row has moved.
    contaPagando_ = q.FieldByName("CODIGO").AsInteger();
    edtValor->setText(QString::fromStdString(FormatBR::Numero(q.FieldByName("VALOR").AsDouble(), 2)));
    edtDatapag->setDate(ParaQDate(Hoje()));
    // The amount to pay is shown before the user types anything.
    CalculaAPagar();
    pgPaginas->setCurrentWidget(pgCadastro);
    MostraPagamento(true);
    edtAcrescimo->setFocus();
    edtAcrescimo->selectAll();
}

void TfcadApagar::btnConfirmarClick() {
    if (contaPagando_ == 0) return;  // no panel open
    // The amounts are read before the question, so the values confirmed are the ones typed.
    const Currency acrescimo = edtAcrescimo->Moeda(), desconto = edtDesconto->Moeda();
    if (!Dialogs().Ask("Confirma o pagamento da conta?", "Confirmação")) return;
    TDbDataSet& q = dm_.qApagar;
    // A payment before whose answer was lost with the server out of reach
    // is asked about first: stored, it is shown paid and nothing is written.
    if (pagamento_.JaGravada()) {
        FechaPagamento();
        return;
    }
    // Another terminal may have paid or removed the bill meanwhile.
    if (!ContaAPagar(contaPagando_)) {
        FechaPagamento();
        return;
    }
    // If the current row is not the bill being paid, the list is moved back to it. If it has left
    // the list, nothing is written.
    if (q.FieldByName("CODIGO").AsInteger() != contaPagando_ && !q.Locate("CODIGO", TDbValue(contaPagando_)))
        throw Exception("A conta em pagamento não está na lista.");
    const Currency pago = q.FieldByName("VALOR").AsCurrency() + acrescimo - desconto;
    // A negative total is refused. For example, 100.00 + 0.00 − 120.00 gives −20.00.
    if (pago < Currency()) {
        Dialogs().ShowTyped(MessageType::Error, "O desconto não pode ser maior que o valor da conta com o acréscimo!");
        return;
    }
    const bool noCaixa = ckCaixa->isChecked();
    // Taking the money from the register requires an open one, meaning vcaixaaberto() returns "S".
    if (noCaixa && caixa_.vcaixaaberto() != "S") {
        Dialogs().ShowTyped(MessageType::Error, "Não existe Caixa aberto!");
        return;
    }
    // The save is described with its amount and bill code. The last text is what the user sees if
    // the save's outcome is lost.
    const TGravacaoDe pagamento = TGravacaoDe::Registro("O pagamento de " + FormatBR::Moeda(pago) + " da conta " +
                                    std::to_string(contaPagando_),
                                false, "Os valores digitados continuam na tela; confirme de novo.");
    try {
        pagamento_.Grava(dm_.transacao, pagamento, [&] {
            q.Edit();
            // The register number is written in every case; CAIXA records whether the payment was
            // taken from the register.
            q.FieldByName("CODCAIXA").SetInteger(caixa_.vncaixa());
            q.FieldByName("CAIXA").SetString(noCaixa ? "S" : "N");
            q.FieldByName("DATAPAG").SetDateTime(ParaData(edtDatapag->date()));
            q.FieldByName("DESCONTO").SetCurrency(desconto);
            q.FieldByName("ACRESCIMO").SetCurrency(acrescimo);
            q.FieldByName("PAGO").SetCurrency(pago);
            // Committed at once: a later rollback elsewhere must not undo a payment.
            pagamento_.Posta(q, dm_.transacao);
        });
    } catch (const EGravacaoPerdida&) {
        // What was typed stays in the panel, for the next "Confirmar".
        q.Cancel();
        throw;
    }
    // The panel closes only after a save that returned normally.
    MostraPagamento(false);
}

// The payment panel closed on the bills as the server holds them.
void TfcadApagar::FechaPagamento() {
    // The list is reread so that the grid, its colours and the total match the server.
    dm_.qApagar.Refresh();
    dbgrd1->Mostra();
    MostraTotal();
    MostraPagamento(false);
}

void TfcadApagar::btnCancelarPagClick() {
    // Any edit of the row is dropped and pagamento_ is released before the panel closes.
    dm_.qApagar.Cancel();
    pagamento_.Solta();
    MostraPagamento(false);
}

void TfcadApagar::Relatorios() {
    // The report previews the rows of the last list, under the filter text Lista set.
    rel_->rel.Visualizar(this);
}
