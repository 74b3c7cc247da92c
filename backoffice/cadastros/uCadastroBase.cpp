/*
 * Builds the window that every registration form shares and runs its record actions on the dataset
 * named in the description. Buttons, Esc and Enter lead to acoes, which runs each step inside
 * ExecutaComGuarda. FormShow must run first: it opens the data, creates the grid from the open
 * dataset's fields and widens the window. Alterar stores the edited fields in lido_ and
 * codigoLido_. Gravar then hands the checks and the post to gravacao_, and ConfereAlteracaoAlheia
 * compares lido_ with the locked stored row. A dataset watcher keeps the grid, the count and the
 * record buttons in step with the rows.
 */
#include "backoffice/cadastros/uCadastroBase.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "pos/core/uTextoPesquisa.h"
#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/DbNavegador.h"
#include "platform/ui/EscCancela.h"
#include "platform/ui/Dialogs.h"
#include "pos/comum/uGradeDados.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {

// Room the window manager's frame takes beside a window.
constexpr int MolduraDaJanela = 40;

// The accessible name drops the '&' mnemonic marker. With auto-default off, Enter does not press
// whichever button is focused.
QPushButton* BotaoDoCadastro(const char* texto, const char* nome, QWidget* pai) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setAccessibleName(QString(texto).remove('&'));
    b->setAutoDefault(false);
    b->setMinimumHeight(34);
    return b;
}

} // namespace

TfCadastroBase::TfCadastroBase(TDM& dm, TDescricaoCadastro descricao, QWidget* dono)
    : TFormulario(dono), dm_(dm), descricao_(std::move(descricao)), dados_(*descricao_.dados) {
    // The binding exists before any derived constructor runs, so members bind their controls
    // through it.
    ligacoes = new TDbBinding(dados_, this);
    MontaTela();
    // Esc goes through acoes(3), so it runs inside the guard like the "Cancelar" button.
    new TEscCancela(*this, dados_, [this] { acoes(3); });
    // The grid, its count and the buttons that act on the record shown
    // follow the rows: a search that finds nothing leaves nothing to change.
    vigia_ = dados_.AddWatcher([this](TDataChange mudanca, int) {
        // Only data and state changes matter here; any other notification is ignored.
        if (mudanca != TDataChange::Data && mudanca != TDataChange::State) return;
        // Before the first display there is no grid, so until then only the buttons follow the
        // rows.
        if (dbgrd1 && mudanca == TDataChange::Data) {
            dbgrd1->Mostra();
            MostraTotal();
        }
        // A closed dataset, for example while Pesquisa reopens it, also disables "Alterar" and
        // "Excluir".
        const bool registro = dados_.Active() && !dados_.IsEmpty();
        advglwbtnbalterar->setEnabled(registro);
        advglwbtnbexcluir->setEnabled(registro);
    });
}

// Without this, the dataset would keep calling a lambda that captures this destroyed form.
TfCadastroBase::~TfCadastroBase() { dados_.RemoveWatcher(vigia_); }

std::string TfCadastroBase::TextoTotal(int n) { return "Total de Registros Encontrados = " + std::to_string(n); }

void TfCadastroBase::MontaTela() {
    setWindowTitle(QString::fromStdString(descricao_.titulo));
    setAccessibleName(QString::fromStdString(descricao_.titulo));
    setModal(true);
    pgPaginas = new QTabWidget(this);
    pgPaginas->setObjectName("pgPaginas");
    pgCadastro = new QWidget;
    pgCadastro->setObjectName("pgCadastro");
    pgPaginas->addTab(pgCadastro, "Cadastro");
    pgPaginas->addTab(MontaConsulta(), "Consulta");

    auto* corpo = new QHBoxLayout;
    corpo->addWidget(pgPaginas, 1);
    corpo->addWidget(MontaBotoes());
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(MontaCabecalho());
    tudo->addLayout(corpo, 1);
    // The starting size; LarguraParaAGrade can widen it at the first display.
    resize(980, 620);
}

QWidget* TfCadastroBase::MontaCabecalho() {
    auto* cabecalho = new QWidget(this);
    cabecalho->setObjectName("pnlCabecalho");
    cabecalho->setStyleSheet("#pnlCabecalho { background-color: #1E3A5F; } #lbl1 { color: white; }");
    lbl1 = new QLabel(QString::fromStdString(descricao_.titulo), cabecalho);
    lbl1->setObjectName("lbl1");
    QFont f = lbl1->font();
    f.setPointSize(16);
    f.setBold(true);
    lbl1->setFont(f);
    AdvMetroButton1 = BotaoDoCadastro("Fechar", "AdvMetroButton1", cabecalho);
    connect(AdvMetroButton1, &QPushButton::clicked, this, [this] { AdvMetroButton1Click(); });
    auto* linha = new QHBoxLayout(cabecalho);
    linha->addWidget(lbl1, 1);
    linha->addWidget(AdvMetroButton1);
    return cabecalho;
}

QWidget* TfCadastroBase::MontaBotoes() {
    pnlBotoes = new QStackedWidget(this);
    pnlBotoes->setFixedWidth(170);

    pnl1 = new QWidget;
    pnl1->setObjectName("pnl1");
    advglwbtnbincluir = BotaoDoCadastro("Incluir", "advglwbtnbincluir", pnl1);
    advglwbtnbalterar = BotaoDoCadastro("Alterar", "advglwbtnbalterar", pnl1);
    advglwbtnbexcluir = BotaoDoCadastro("Excluir", "advglwbtnbexcluir", pnl1);
    advglwbtnblocalizar = BotaoDoCadastro("Localizar", "advglwbtnblocalizar", pnl1);
    advglwbtnbrelatorios = BotaoDoCadastro("Relatórios", "advglwbtnbrelatorios", pnl1);
    btnfirst = BotaoDoCadastro("|<", "btnfirst", pnl1);
    btnfirst->setToolTip("Primeiro registro");
    btnfirst->setAccessibleName("Primeiro registro");
    btnprior = BotaoDoCadastro("<", "btnprior", pnl1);
    btnprior->setToolTip("Registro anterior");
    btnprior->setAccessibleName("Registro anterior");
    btnnext = BotaoDoCadastro(">", "btnnext", pnl1);
    btnnext->setToolTip("Próximo registro");
    btnnext->setAccessibleName("Próximo registro");
    btnlast = BotaoDoCadastro(">|", "btnlast", pnl1);
    btnlast->setToolTip("Último registro");
    btnlast->setAccessibleName("Último registro");
    // The navigator drives previous and next; first and last are connected just below.
    navegador_ = new TDbNavegador(dados_, btnprior, btnnext, this);

    connect(advglwbtnbincluir, &QPushButton::clicked, this, [this] { acoes(1); });
    connect(advglwbtnbalterar, &QPushButton::clicked, this, [this] { acoes(2); });
    connect(advglwbtnbexcluir, &QPushButton::clicked, this, [this] { acoes(5); });
    connect(advglwbtnblocalizar, &QPushButton::clicked, this, [this] { acoes(6); });
    // "Relatórios" bypasses acoes, so a member that overrides acoes still gets its reports through
    // the guard.
    connect(advglwbtnbrelatorios, &QPushButton::clicked, this, [this] { ExecutaComGuarda([this] { Relatorios(); }); });
    connect(btnfirst, &QPushButton::clicked, this, [this] { btnfirstClick(); });
    connect(btnlast, &QPushButton::clicked, this, [this] { btnlastClick(); });

    auto* coluna = new QVBoxLayout(pnl1);
    for (QPushButton* b : {advglwbtnbincluir, advglwbtnbalterar, advglwbtnbexcluir, advglwbtnblocalizar,
                           advglwbtnbrelatorios})
        coluna->addWidget(b);
    coluna->addStretch(1);
    auto* setas = new QHBoxLayout;
    for (QPushButton* b : {btnfirst, btnprior, btnnext, btnlast}) {
        b->setMinimumWidth(30);
        setas->addWidget(b);
    }
    coluna->addLayout(setas);

    pgravar = new QWidget;
    pgravar->setObjectName("pgravar");
    advglwbtnbgravar = BotaoDoCadastro("Gravar", "advglwbtnbgravar", pgravar);
    advglwbtnbcancelar = BotaoDoCadastro("Cancelar", "advglwbtnbcancelar", pgravar);
    connect(advglwbtnbgravar, &QPushButton::clicked, this, [this] { acoes(4); });
    connect(advglwbtnbcancelar, &QPushButton::clicked, this, [this] { acoes(3); });
    auto* salvar = new QVBoxLayout(pgravar);
    salvar->addWidget(advglwbtnbgravar);
    salvar->addWidget(advglwbtnbcancelar);
    salvar->addStretch(1);

    // pnl1 is added first, so the action buttons show until MostraGravar(true) switches to
    // pgravar.
    pnlBotoes->addWidget(pnl1);
    pnlBotoes->addWidget(pgravar);
    return pnlBotoes;
}

QWidget* TfCadastroBase::MontaConsulta() {
    pgConsulta = new QWidget;
    pgConsulta->setObjectName("pgConsulta");
    rgOpcao = new QGroupBox(" Filtrar por  ", pgConsulta);
    rgOpcao->setObjectName("rgOpcao");
    rgOpcaoBotoes = new QButtonGroup(this);
    auto* opcoes = new QHBoxLayout(rgOpcao);
    for (size_t i = 0; i < descricao_.pesquisa.size(); ++i) {
        auto* opcao = new QRadioButton(QString::fromStdString(descricao_.pesquisa[i].rotulo), rgOpcao);
        opcao->setAccessibleName(QString::fromStdString(descricao_.pesquisa[i].rotulo).remove('&'));
        opcao->setObjectName(QString("rgOpcao%1").arg(i));
        // Button ids equal the index into descricao_.pesquisa, which MontaPesquisa reads with
        // at().
        rgOpcaoBotoes->addButton(opcao, static_cast<int>(i));
        opcoes->addWidget(opcao);
    }
    opcoes->addStretch(1);
    // The search starts on the name (the option after the code).
    SetOpcao(descricao_.pesquisa.size() > 1 ? 1 : 0);

    auto* rotulo = new QLabel("Valor da pesquisa", pgConsulta);
    edtValorPesquisa = new QLineEdit(pgConsulta);
    edtValorPesquisa->setObjectName("edtValorPesquisa");
    edtValorPesquisa->setAccessibleName("Valor da pesquisa");
    rotulo->setBuddy(edtValorPesquisa);
    // The filter catches Enter and the list keys typed in the search box.
    edtValorPesquisa->installEventFilter(this);

    pnlTotalReg = new QLabel(QString::fromStdString(TextoTotal(0)), pgConsulta);
    pnlTotalReg->setObjectName("pnlTotalReg");
    pnlTotalReg->setFrameShape(QFrame::StyledPanel);

    auto* pagina = new QVBoxLayout(pgConsulta);
    pagina->addWidget(rgOpcao);
    pagina->addWidget(rotulo);
    pagina->addWidget(edtValorPesquisa);
    pagina->addStretch(0);
    pagina->addWidget(pnlTotalReg);
    return pgConsulta;
}

// A column is titled as the user knows its field: the member's own title,
// else the label of the record control bound to it, else the label of a
// control named as the component (a lower-case prefix and the field's name,
// as dbedtNOME or dbchkATIVO), else the field's name.
std::string TfCadastroBase::TituloDaColuna(const std::string& campo) const {
    // Titles are matched without regard to case, and the first match wins.
    for (const auto& [c, t] : descricao_.titulosNaGrade)
        if (TDbFieldDefs::Upper(c) == TDbFieldDefs::Upper(campo)) return t;
    if (std::string rotulo = ligacoes->Rotulo(campo); !rotulo.empty()) return rotulo;
    const QString nome = QString::fromStdString(campo);
    for (const QWidget* w : pgCadastro->findChildren<QWidget*>()) {
        const QString objeto = w->objectName();
        // The object name must be longer than the field's name and end with it. For example,
        // dbedtNOME matches NOME and leaves the prefix "dbedt".
        if (objeto.size() <= nome.size() || !objeto.endsWith(nome, Qt::CaseInsensitive)) continue;
        const QString prefixo = objeto.left(objeto.size() - nome.size());
        // The prefix must be all lower case and start with a letter. For NOME, "dbedt" passes,
        // while "edtNome" fails on its capital N.
        if (prefixo != prefixo.toLower() || !prefixo.front().isLetter()) continue;
        // Check boxes usually carry their label as button text, so that text is used when no
        // accessible name is set.
        QString titulo = w->accessibleName();
        if (titulo.isEmpty())
            if (const auto* b = qobject_cast<const QAbstractButton*>(w)) titulo = b->text();
        titulo = titulo.remove('&').trimmed();
        // "&Descrição:" becomes "Descrição".
        if (titulo.endsWith(':')) titulo.chop(1);
        if (!titulo.trimmed().isEmpty()) return titulo.trimmed().toStdString();
    }
    return campo;
}

// The characters a column's cells need: a date, a time or both whole
// (15/12/2026 23:59:59); a text its size, up to 30 characters; other
// values the title's width.
int TfCadastroBase::LarguraNaGrade(const TDbFieldDef& d) {
    switch (d.Type) {
    case TFieldType::Date:
        return 10;
    case TFieldType::Time:
        return 8;
    case TFieldType::Timestamp:
        return 19;
    case TFieldType::String:
    case TFieldType::FixedChar:
        // A 60-character text column is capped at 30, while a 2-character one stays at 2.
        return std::min(d.Size, 30);
    default:
        return 0;
    }
}

// The grid shows every column of the dataset, known once it is open.
void TfCadastroBase::CriaGrade() {
    // The grid is built once; later displays reuse the columns of the first open.
    if (dbgrd1) return;
    std::vector<TColunaGrade> colunas;
    // FieldDefs reflect the open dataset, which is why FormShow calls this after Open.
    for (const TDbFieldDef& d : dados_.FieldDefs()) {
        const bool oculta = std::any_of(descricao_.ocultasNaGrade.begin(), descricao_.ocultasNaGrade.end(),
                                        [&](const std::string& c) { return TDbFieldDefs::Upper(c) == TDbFieldDefs::Upper(d.Name); });
        if (oculta) continue;
        // Four-place numbers (percentages, amounts) show two places, as on the record's page.
        const int casas = d.Type == TFieldType::Numeric ? (d.Scale > 3 ? 2 : d.Scale) : -1;
        // A code the form offers as options shows what it means ("Desconto", not 1).
        auto significados = ligacoes->Significados(d.Name);
        int largura = LarguraNaGrade(d);
        for (const auto& [codigo, significado] : significados)
            largura = std::max(largura, static_cast<int>(QString::fromStdString(significado).size()));
        colunas.push_back({d.Name, TituloDaColuna(d.Name), casas, largura, 0, std::move(significados)});
    }
    dbgrd1 = new TGradeDados(dados_, std::move(colunas), pgConsulta);
    dbgrd1->setObjectName("dbgrd1");
    dbgrd1->setAccessibleName("Registros encontrados");
    connect(dbgrd1, &QAbstractItemView::doubleClicked, this, [this] { dbgrd1DblClick(); });
    auto* pagina = static_cast<QVBoxLayout*>(pgConsulta->layout());
    // The grid goes above the count panel and takes the page's spare height.
    pagina->insertWidget(pagina->indexOf(pnlTotalReg), dbgrd1, 1);
}

// The window as wide as the search list needs to show every column whole,
// as far as the screen allows; never narrower than it was made. (A list
// scrolled sideways cut the payment forms' titles at its edge.) The pages
// share one place, laid out already for the page on top.
void TfCadastroBase::LarguraParaAGrade() {
    const QMargins margens = pgConsulta->layout()->contentsMargins();
    const int pagina = pgPaginas->currentWidget()->width();
    // A page not laid out yet has no width to compare, so the window is left alone.
    if (pagina <= 0) return;
    // For example, columns of 900, a page of 760 and margins of 9 and 9 leave 158 pixels missing.
    const int falta = dbgrd1->LarguraDasColunas() - (pagina - margens.left() - margens.right());
    const QScreen* tela = screen();
    // Without a screen the limit is the current width, so the window cannot grow.
    const int limite = tela ? tela->availableGeometry().width() - MolduraDaJanela : width();
    // Following the example, 980 + 158 gives 1138, held to the screen's width less the frame.
    if (falta > 0 && width() < limite) resize(std::min(width() + falta, limite), height());
}

QLineEdit* TfCadastroBase::Edita(const char* nome, const char* campo, TDbBinding::TEdit opcoes, int largura) {
    auto* e = new QLineEdit(pgCadastro);
    e->setObjectName(nome);
    if (largura) e->setMaximumWidth(largura);
    ligacoes->Edit(e, campo, opcoes);
    return e;
}

QFormLayout* TfCadastroBase::Formulario() {
    // The layout is made only on first use, because a member that sets its own layout on
    // pgCadastro must not find one already there.
    if (!formulario_) {
        formulario_ = new QFormLayout(pgCadastro);
        formulario_->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    }
    return formulario_;
}

void TfCadastroBase::Campo(const char* rotulo, QWidget* controle) {
    auto* r = new QLabel(rotulo, pgCadastro);
    r->setBuddy(controle);
    // A control given no name of its own is named by its label; "&Nome:" becomes "Nome".
    if (controle->accessibleName().isEmpty()) controle->setAccessibleName(QString(rotulo).remove(':').remove('&'));
    Formulario()->addRow(r, controle);
}

void TfCadastroBase::Campo(const char* rotulo, QLayout* controles) { Formulario()->addRow(rotulo, controles); }

bool TfCadastroBase::GravarVisivel() const { return pnlBotoes->currentWidget() == pgravar; }

int TfCadastroBase::Opcao() const { return rgOpcaoBotoes->checkedId(); }

void TfCadastroBase::SetOpcao(int opcao) {
    if (auto* b = rgOpcaoBotoes->button(opcao)) b->setChecked(true);
}

void TfCadastroBase::MostraGravar(bool visivel) { pnlBotoes->setCurrentWidget(visivel ? pgravar : pnl1); }

void TfCadastroBase::MostraCadastro() { pgPaginas->setCurrentWidget(pgCadastro); }

void TfCadastroBase::MostraTotal() {
    // A closed dataset counts as 0 records.
    pnlTotalReg->setText(QString::fromStdString(TextoTotal(dados_.Active() ? dados_.RecordCount() : 0)));
}

void TfCadastroBase::Foca(bool incluindo) {
    // The default PrimeiroCampo returns null, which leaves the focus where it was.
    if (QWidget* campo = PrimeiroCampo(incluindo)) campo->setFocus();
}

void TfCadastroBase::PrimeiraLista(TDbDataSet& q) {
    // The first display holds at most the record with the highest code; an empty table yields no
    // rows.
    q.SetSQL("select * from " + descricao_.tabela + " where codigo = (select max(codigo) from " + descricao_.tabela +
             ")");
}

void TfCadastroBase::FormShow() {
    ExecutaComGuarda([this] {
        MostraGravar(false);
        // The lookups are open before AoMostrar and before the record's controls show any data.
        for (TDbDataSet* q : descricao_.consultas) q->Open();
        AoMostrar();
        dados_.Close();
        PrimeiraLista(dados_);
        dados_.Open();
        // Going to the last row and back to the first makes the count below cover the whole
        // result.
        dados_.Last();
        dados_.First();
        // The grid is built from the dataset opened just above, and LarguraParaAGrade then
        // measures it.
        CriaGrade();
        LarguraParaAGrade();
        dbgrd1->Mostra();
        MostraTotal();
        // This runs after AoMostrar, so controls a member adds there also pass Enter on.
        EnterPassaAdiante();
        pgPaginas->setCurrentWidget(descricao_.abreEmConsulta ? pgConsulta : pgCadastro);
    });
}

void TfCadastroBase::FormClose() {
    ExecutaComGuarda([this] {
        dados_.Close();
        // The lookups close after the record's dataset that may refer to them.
        for (TDbDataSet* q : descricao_.consultas) q->Close();
        AoFechar();
    });
}

void TfCadastroBase::acoes(int acao) {
    ExecutaComGuarda([this, acao] {
        switch (acao) {
        case 1: Incluir(); break;
        case 2: Alterar(); break;
        case 3: Cancelar(); break;
        case 4: Gravar(); break;
        case 5: Excluir(); break;
        case 6: Localizar(); break;
        // Any other number does nothing.
        default: break;
        }
    });
}

void TfCadastroBase::Incluir() {
    MostraCadastro();
    // The save panel shows before Insert, so a failing Insert still leaves "Cancelar" at hand.
    MostraGravar(true);
    dados_.Insert();
    Foca(true);
}

void TfCadastroBase::Alterar() {
    if (!dados_.Active() || dados_.IsEmpty()) return;  // nothing to change
    MostraCadastro();
    MostraGravar(true);
    dados_.Edit();
    // The fields are read after Edit, from the row that is being edited.
    GuardaLido();
    Foca(false);
}

// Only columns of the table are compared: a member's dataset may show
// other fields (a join's names) beside them.
void TfCadastroBase::GuardaLido() {
    // Clearing first means a table without CODIGO leaves nothing to compare, and
    // ConfereAlteracaoAlheia then returns at once.
    lido_.clear();
    if (dados_.FieldDefs().IndexOf("CODIGO") < 0) return;
    codigoLido_ = dados_.FieldByName("CODIGO").Value();
    TDbQuery colunas(dm_.Banco, &dm_.transacao);
    // Reads the column names of the table from Firebird's system table. Names are stored padded
    // with blanks, hence trim.
    colunas.SetSQL("select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = :tabela");
    // Unquoted table names are stored in upper case.
    colunas.ParamByName("tabela").SetString(TDbFieldDefs::Upper(descricao_.tabela));
    colunas.Open();
    std::vector<std::string> daTabela;
    for (; !colunas.Eof(); colunas.Next()) daTabela.push_back(colunas.Fields(0).AsString());
    // A field is kept only when it is bound for editing, present in the dataset and a column of
    // the table; a joined field such as NOMEFOR from another table is dropped.
    for (const std::string& campo : ligacoes->CamposEditaveis())
        if (dados_.FieldDefs().IndexOf(campo) >= 0 &&
            std::find(daTabela.begin(), daTabela.end(), TDbFieldDefs::Upper(campo)) != daTabela.end())
            lido_.emplace_back(TDbFieldDefs::Upper(campo), dados_.FieldByName(campo).Value());
}

void TfCadastroBase::ConfereAlteracaoAlheia() {
    // Inserts, an empty lido_ and a current code other than the one read all skip the check.
    if (dados_.State() != TDataSetState::Edit || lido_.empty() || dados_.FieldDefs().IndexOf("CODIGO") < 0 ||
        !dados_.FieldByName("CODIGO").Value().Equals(codigoLido_))
        return;
    std::string colunas;
    // The list of columns, for example "NOME, PRECO".
    for (const auto& [campo, valor] : lido_) colunas += (colunas.empty() ? "" : ", ") + campo;
    TDbQuery q(dm_.Banco, &dm_.transacao);
    // Firebird's "with lock" locks the row in this transaction, so it cannot change between this
    // comparison and the post.
    q.SetSQL("select " + colunas + " from " + descricao_.tabela + " where codigo = :codigo with lock");
    q.ParamByName("codigo").SetValue(codigoLido_);
    q.Open();
    std::string mudancas;
    // No row at all means the record was deleted.
    if (!q.IsEmpty())
        for (const auto& [campo, valor] : lido_) {
            const TDbValue& gravado = q.FieldByName(campo).Value();
            if (gravado.Equals(valor)) continue;
            // Each difference adds one line, for example "\nPreço: 10,00 → 12,00".
            mudancas += "\n" + TituloDaColuna(campo) + ": " + TextoDoValor(campo, valor) + " → " +
                        TextoDoValor(campo, gravado);
        }
    const bool excluido = q.IsEmpty();
    q.Close();
    // Nothing changed elsewhere, so the save goes on to the post.
    if (!excluido && mudancas.empty()) return;
    const TDbValue codigo = codigoLido_;
    // The edit is dropped before the stored record is read again, so what is shown matches the
    // server.
    dados_.Cancel();
    lido_.clear();
    MostraGravados(codigo, codigo);
    MostraGravar(false);
    const std::string inicio = descricao_.registro + " foi " + Flexiona(excluido ? "excluíd" : "alterad") +
                               " em outro terminal depois que você começou a editar; nada foi gravado.";
    // A deleted record has no stored values to list.
    if (excluido) throw Exception(inicio);
    QString nome = QString::fromStdString(descricao_.registro);
    // "O produto" becomes "o produto" in the middle of a sentence.
    nome[0] = nome[0].toLower();
    // Raising stops the save before the post, so the typed values are never written.
    throw Exception(inicio + " O que foi gravado lá:" + mudancas + "\nO cadastro mostra agora " + nome.toStdString() +
                    " " + Flexiona("gravad") + ": faça de novo as suas alterações.");
}

void TfCadastroBase::ListaDosCodigos(TDbDataSet& q) {
    // The :de and :ate parameters are filled by MostraGravados.
    q.SetSQL("select * from " + descricao_.tabela + " where codigo between :de and :ate order by codigo");
}

void TfCadastroBase::MostraGravados(const TDbValue& de, const TDbValue& ate) {
    if (dados_.Active()) {
        dados_.Refresh();
        // When the list read again still holds the code, that record is made current, and the list
        // is kept.
        if (dados_.Locate("CODIGO", de)) return;
    }
    // Otherwise the list is replaced by the range of codes; for a deleted record this is empty,
    // and the count shows 0.
    dados_.Close();
    ListaDosCodigos(dados_);
    dados_.ParamByName("de").SetValue(de);
    dados_.ParamByName("ate").SetValue(ate);
    dados_.Open();
    MostraTotal();
}

std::string TfCadastroBase::Flexiona(const std::string& radical) const {
    // With feminino set, "alterad" becomes "alterada".
    return radical + (descricao_.feminino ? "a" : "o");
}

// A value as the form shows it, for the messages.
std::string TfCadastroBase::TextoDoValor(const std::string& campo, const TDbValue& valor) const {
    if (valor.IsNull()) return "(vazio)";
    const std::string texto = valor.AsString();
    // A coded option shows its meaning, so "1" becomes "Desconto".
    for (const auto& [codigo, significado] : ligacoes->Significados(campo))
        if (codigo == texto) return significado;
    switch (valor.Type()) {
    // The scale is held to two places, so 12,5000 shows as "12,50".
    case TFieldType::Numeric: return FormatBR::Numero(valor.AsCurrency(), std::min(valor.Scale(), 2));
    case TFieldType::Double: return FormatBR::Numero(valor.AsDouble(), 2);
    case TFieldType::Date: return FormatBR::Data(valor.AsDateTime());
    case TFieldType::Timestamp: return FormatBR::DataHora(valor.AsDateTime());
    case TFieldType::Blob: return "(imagem)";
    default: return texto;
    }
}

void TfCadastroBase::Cancelar() {
    MostraCadastro();
    dados_.Cancel();
    gravacao_.Solta();
    // With lido_ cleared, a later "Alterar" reads the fields again.
    lido_.clear();
    MostraGravar(false);
}

// The save panel stays until the record is saved: a refused save leaves
// "Gravar" and "Cancelar" at hand.
//
// The record's rows and their commit are one step of the record set: a
// commit that fails leaves the record in editing as typed, and one whose
// answer was lost while the server was out of reach is asked about at the
// next "Gravar" (stored, the record is read again, never written twice).
// The checks run inside the save: a save in doubt found stored is not
// checked again against what it stored itself.
void TfCadastroBase::Gravar() {
    MostraCadastro();
    // The controls are written into the dataset first, so the checks see the typed values.
    ligacoes->Grava();
    const TGravacaoDe registro = TGravacaoDe::Registro(descricao_.registro, descricao_.feminino);
    const TGravacao feita = gravacao_.Grava(dm_.transacao, registro, [this] {
        // A change saved elsewhere is reported before the required fields are checked for a record
        // that will not be saved.
        ConfereAlteracaoAlheia();
        ConfereObrigatorios();
        AntesDeGravar();
        gravacao_.Posta(dados_, dm_.transacao, [this] { DepoisDeGravar(); });
    });
    if (feita == TGravacao::JaEstavaGravada) {
        // The record stored by the save in doubt, as the server holds it.
        const TDbValue codigo = dados_.FieldByName("CODIGO").Value();
        dados_.Cancel();
        MostraGravados(codigo, codigo);
    }
    lido_.clear();
    MostraGravar(false);
}

void TfCadastroBase::ConfereObrigatorios() { udm::ConfereObrigatorios(dados_, descricao_.obrigatorios); }

// A delete whose answer was lost is asked about at the next "Excluir"
// (stored, the list is read again; never deleted twice).
void TfCadastroBase::Excluir() {
    if (gravacao_.JaGravada(TGravacaoDe{})) {
        dados_.Refresh();
        return;
    }
    // PodeExcluir runs only when there is a row, so its message never appears for an empty list.
    if (!dados_.Active() || dados_.IsEmpty() || !PodeExcluir()) return;  // nothing to delete
    if (!Dialogs().Ask(PerguntaExclusao(), "Exclusão")) return;
    // The record is named before Delete, because RegistroAtual reads the current row.
    const TGravacaoDe exclusao = TGravacaoDe::Registro("A exclusão " + RegistroAtual(), true,
                                                       descricao_.feminino ? "Exclua-a de novo." : "Exclua-o de novo.");
    gravacao_.Grava(dm_.transacao, exclusao, [this] {
        dados_.Delete();
        gravacao_.Confirma(dm_.transacao);
    });
}

std::string TfCadastroBase::RegistroAtual() const {
    const std::string& r = descricao_.registro;
    // "O produto" becomes "do produto", and "A forma de pagamento" becomes "da forma de
    // pagamento".
    std::string nome = "d" + std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(r[0])))) +
                       r.substr(1);
    // The first of these fields that exists and is not null names the record.
    for (const char* campo : {"NOME", "DESCRICAO", "LOGIN", "NOMEFOR"}) {
        const TDbField* f = dados_.FindField(campo);
        if (f && !f->IsNull()) {
            nome += " " + f->AsString();
            break;
        }
    }
    const TDbField* codigo = dados_.FindField("CODIGO");
    if (codigo && !codigo->IsNull()) nome += " (código " + codigo->AsString() + ")";
    return nome;
}

void TfCadastroBase::Localizar() {
    pgPaginas->setCurrentWidget(pgConsulta);
    edtValorPesquisa->setFocus();
}

void TfCadastroBase::MontaPesquisa(TDbDataSet& q, int opcao, const std::string& texto) {
    // at() raises for an option with no entry, and the guard reports it.
    const TOpcaoPesquisa& o = descricao_.pesquisa.at(static_cast<size_t>(opcao));
    const std::string base = "select * from " + descricao_.tabela + " where ";
    switch (o.tipo) {
    case TTipoPesquisa::Codigo:
        q.SetSQL(base + o.coluna + " = :valor");
        q.ParamByName("valor").SetValue(TDbValue(CodigoPesquisado(texto)));
        break;
    case TTipoPesquisa::Texto:
        q.SetSQL(base + TextoContem(o.coluna));
        q.ParamByName("valor").SetValue(TDbValue(Contendo(texto)));
        break;
    }
}

// A search the database refuses (a text it cannot take) leaves the form as
// it was: the list before it, on the record shown, open for the next action.
void TfCadastroBase::Pesquisa() {
    // No option checked (-1) falls back to the first option.
    const int opcao = std::max(Opcao(), 0);
    if (descricao_.pesquisa.empty()) return;
    // The statement, its parameter values and the current row are kept so a refused search can put
    // them back.
    const std::string sql = dados_.SQL();
    std::vector<TDbValue> valores;
    for (size_t i = 0; i < dados_.Params().Count(); ++i) valores.push_back(dados_.Params()[i].Value());
    const std::string texto = TextoPesquisado(edtValorPesquisa->text().toStdString());
    const bool aberto = dados_.Active();
    const int registro = aberto ? dados_.RecNo() : 0;
    dados_.Close();
    try {
        MontaPesquisa(dados_, opcao, texto);
        dados_.Open();
    } catch (...) {
        dados_.Close();
        dados_.SetSQL(sql);
        // Values are put back by position, only as far as the restored statement has parameters.
        for (size_t i = 0; i < valores.size() && i < dados_.Params().Count(); ++i) dados_.Params()[i].SetValue(valores[i]);
        // The list is reopened only when it was open before the search.
        if (aberto) {
            dados_.Open();
            if (registro > 0) dados_.SetRecNo(registro);
        }
        // Raising again lets the guard show the database's error.
        throw;
    }
    // Going to the last row and back to the first lets the count cover every row found.
    dados_.Last();
    dados_.First();
    MostraTotal();
}

void TfCadastroBase::edtValorPesquisaKeyPress() { ExecutaComGuarda([this] { Pesquisa(); }); }

void TfCadastroBase::dbgrd1DblClick() { MostraCadastro(); }

void TfCadastroBase::btnfirstClick() { ExecutaComGuarda([this] { dados_.First(); }); }

void TfCadastroBase::btnlastClick() { ExecutaComGuarda([this] { dados_.Last(); }); }

void TfCadastroBase::AdvMetroButton1Click() { close(); }

// Enter in a record control moves to the next control instead of reaching
// the dialog (which would press a button or close it).
void TfCadastroBase::EnterPassaAdiante() {
    for (QWidget* w : pgCadastro->findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
            qobject_cast<QAbstractButton*>(w)) {
            // Removing first keeps a second FormShow from installing the filter twice.
            w->removeEventFilter(this);
            w->installEventFilter(this);
        }
    }
}

bool TfCadastroBase::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            if (objeto == edtValorPesquisa)
                edtValorPesquisaKeyPress();
            else
                focusNextChild();
            // The key is taken here, so the dialog never sees it.
            return true;
        }
        // From the search box the arrows and the page keys go on in the list.
        const bool paraALista = tecla->key() == Qt::Key_Up || tecla->key() == Qt::Key_Down ||
                                tecla->key() == Qt::Key_PageUp || tecla->key() == Qt::Key_PageDown;
        // Before the grid exists, these keys reach the search box as usual.
        if (objeto == edtValorPesquisa && paraALista && dbgrd1) {
            dbgrd1->setFocus();
            return true;
        }
    }
    return TFormulario::eventFilter(objeto, evento);
}
