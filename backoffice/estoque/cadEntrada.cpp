/*
 * Runs the stock-entry form on three tabs: a list of stored entries with a search, a "Cadastro"
 * tab that gathers new lines, and an "Alteração" tab that edits one stored entry. New lines are
 * collected in the in-memory table tbitens by "Processar ítem". GravaNovas then inserts them all
 * in one recording, together with any confirmed cost changes. vacao says which tab's fields the
 * shared code works on: 0 for new lines, set by AoMostrar and Entra, and 1 for an alteration, set
 * by Altera. ProcuraProduto keeps the product it found in vcodprod and vcusto, and btnincprodClick
 * and GravaAlteracao read them later.
 */
#include "backoffice/estoque/cadEntrada.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "backoffice/estoque/cons_produtos_entrada.h"
#include "pos/core/uTextoPesquisa.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/db/DbStatement.h"
#include "platform/db/EDatabaseError.h"
#include "platform/ui/CampoData.h"
#include "platform/ui/Dialogs.h"
#include "pos/comum/uGradeDados.h"
#include "pos/core/funcoes.h"
#include "pos/core/funcoesBanco.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {

// The search options are listed in the order code, date, note, supplier. These are the option
// numbers 0 to 3 that MontaPesquisa and MostraDica switch on. The grid titles are keyed by the
// column names of TDM's entry query.
TDescricaoCadastro DescricaoEntrada(TDM& dm) {
    TDescricaoCadastro d;
    d.titulo = "Entrada de Produtos";
    d.tabela = "entrada";
    d.dados = &dm.qentradas;
    d.pesquisa = {{"Có&digo", "e.codigo", TTipoPesquisa::Codigo},
                  {"&Data", "e.data", TTipoPesquisa::Texto},
                  {"&Nota Fiscal", "e.nota", TTipoPesquisa::Texto},
                  {"&Fornecedor", "f.nome", TTipoPesquisa::Texto}};
    d.abreEmConsulta = true;
    d.titulosNaGrade = {{"CODIGO", "Código"},         {"DATA", "Data"},
                        {"CODPROD", "Cód.Produto"},   {"PRODUTO", "Produto"},
                        {"NOTA", "Nota Fiscal"},      {"CODFORNECEDOR", "Cód.Fornecedor"},
                        {"FORNECEDOR", "Fornecedor"}, {"QUANT", "Quantidade"},
                        {"PUNIT", "Custo Unitário"},   {"PTOTAL", "Total"}};
    return d;
}

// Background of a field whose value is missing or not accepted.
const QColor Salmao(254, 137, 107);

// The property of a product code field that keeps the text last looked up.
constexpr const char* Procurado = "procurado";

// Only the Base colour role changes: salmon when `ruim`, white otherwise.
void Colore(QWidget* campo, bool ruim) {
    QPalette p = campo->palette();
    p.setColor(QPalette::Base, ruim ? Salmao : QColor(Qt::white));
    campo->setPalette(p);
}

// The largest quantity and unit cost: their product still fits a money column.
constexpr double QuantidadeMaxima = 9999999.999;
constexpr double CustoMaximo = 999999.99;

// The field is parented to `pai`, so it is deleted along with that widget.
TCampoNumero* Numero(QWidget* pai, const char* nome, const char* rotulo, int casas, double minimo, double maximo) {
    auto* s = new TCampoNumero(rotulo, casas, minimo, maximo, pai);
    s->setObjectName(nome);
    return s;
}

// A `tamanho` of 0 keeps QLineEdit's default maximum length.
QLineEdit* Texto(QWidget* pai, const char* nome, int tamanho = 0) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    if (tamanho) e->setMaxLength(tamanho);
    return e;
}

// The date searched for: a text that is no date is refused with the form
// the date takes (the list stays as it was).
TDateTime DataPesquisada(const std::string& texto) {
    try {
        return FormatBR::ParaData(texto);
    } catch (const EConvertError&) {
        // An empty text gives "Informe a data da entrada."; a text "32/13" gives "'32/13' não é
        // uma data válida.". Both end with today's date written in the expected form.
        throw Exception((texto.empty() ? std::string("Informe a data da entrada.")
                                       : "'" + texto + "' não é uma data válida.") +
                        " A data deve ser informada neste formato: " + FormatBR::Data(Date()));
    }
}

// The value stored for a line is the product rounded to cents by Arredonda. The Total field in
// AtualizaTotal only formats the product to two places.
double Total(const TCampoNumero* quant, const TCampoNumero* custo) {
    return Arredonda(2, quant->Valor() * custo->Valor());
}

} // namespace

// tbitens must be defined and opened before MontaNovos, because the grid built there reads it. The
// field names given here are the ones btnincprodClick, TotalDosItens and InsereItens look up by
// name.
TfcadEntrada::TfcadEntrada(TDM& dm, QWidget* dono) : TfCadastroBase(dm, DescricaoEntrada(dm), dono) {
    setObjectName("fcadEntrada");
    tbitens.AddFieldDef("Data", TFieldType::Date);
    tbitens.AddFieldDef("codprod", TFieldType::Integer);
    tbitens.AddFieldDef("Produto", TFieldType::String, 60);
    tbitens.AddFieldDef("quant", TFieldType::Double);
    tbitens.AddFieldDef("punit", TFieldType::Double);
    tbitens.AddFieldDef("ptotal", TFieldType::Double);
    tbitens.AddFieldDef("codfor", TFieldType::Integer);
    tbitens.AddFieldDef("fornecedor", TFieldType::String, 60);
    tbitens.AddFieldDef("nota", TFieldType::String, 50);
    tbitens.Open();

    // The Cadastro page gets the new-lines panel. The Alteração page is added as a second tab, so
    // three tabs exist and SoUmaAba shows one at a time.
    auto* novos = new QVBoxLayout(pgCadastro);
    novos->addWidget(MontaNovos(), 1);
    pgAlteracao = MontaAlteracao();
    pgPaginas->setTabText(pgPaginas->indexOf(pgCadastro), "Cadastro");
    pgPaginas->addTab(pgAlteracao, "Alteração");

    lblDica = new QLabel(pgConsulta);
    lblDica->setObjectName("lblDica");
    auto* consulta = static_cast<QVBoxLayout*>(pgConsulta->layout());
    // The hint is placed right above the search text field.
    consulta->insertWidget(consulta->indexOf(edtValorPesquisa), lblDica);
    // Each click on a search option rewrites the hint for that option.
    connect(rgOpcaoBotoes, &QButtonGroup::idClicked, this, [this] { MostraDica(); });

    // ProcuraProduto calls this only when it is set. The returned value is the chosen product's
    // code, or empty when nothing was chosen.
    EscolheProduto = [this](const std::string& texto) {
        Tfcons_produtos_entrada picker(dm_, texto, this);
        picker.exec();
        return picker.Escolhido();
    };
}

TfcadEntrada::~TfcadEntrada() = default;

QWidget* TfcadEntrada::MontaNovos() {
    auto* w = new QWidget(pgCadastro);
    auto* v = new QVBoxLayout(w);
    auto* cabeca = new QFormLayout;
    edtdata = CampoData("edtdata", w);
    edtdata->setDate(QDate::currentDate());
    cabeca->addRow("Data:", edtdata);
    cbxFornecedores = new QComboBox(w);
    cbxFornecedores->setObjectName("cbxFornecedores");
    cabeca->addRow("Fornecedor:", cbxFornecedores);
    edtnota = Texto(w, "edtnota", 50);
    cabeca->addRow("Nota Fiscal:", edtnota);
    v->addLayout(cabeca);

    auto* produto = new QGroupBox(" Produto ", w);
    auto* f = new QFormLayout(produto);
    // The five widgets come back in the order of `nomes`: code, product name, quantity, cost and
    // total.
    std::tie(edtprod, lblProduto, edtquant, edtcusto, edtTotal) =
        MontaItem(produto, *f, "Código:", {"edtprod", "lblProduto", "edtquant", "edtcusto", "edtTotal"});
    btnincprod = new QPushButton("Processar ítem", produto);
    btnincprod->setObjectName("btnincprod");
    btnincprod->setAutoDefault(false);
    // Errors raised by the click go through ExecutaComGuarda instead of leaving the slot.
    connect(btnincprod, &QPushButton::clicked, this, [this] { ExecutaComGuarda([this] { btnincprodClick(); }); });
    f->addRow("", btnincprod);
    v->addWidget(produto);

    grdItens = new TGradeDados(tbitens,
                               {{"Data", "Data", -1, 10},
                                {"codprod", "Cód.Produto", -1, 8},
                                {"Produto", "Produto", -1, 30},
                                {"quant", "Quantidade", 3, 10},
                                {"punit", "Custo Unitário", 2, 10},
                                {"ptotal", "Custo Total", 2, 10},
                                {"codfor", "Cód.Fornecedor", -1, 8},
                                {"fornecedor", "Fornecedor", -1, 24},
                                {"nota", "Nota Fiscal", -1, 12}},
                               w);
    grdItens->setObjectName("grdItens");
    grdItens->setAccessibleName("Itens a gravar");
    // Lines cannot be edited in the grid. They are removed only through the context menu below.
    grdItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mnuItens = new QMenu(grdItens);
    mnuItens->addAction("Excluir Item", this, [this] { ExcluiItem(); });
    mnuItens->addAction("Ecluir Todos", this, [this] { ExcluiTodos(); });
    grdItens->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdItens, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { mnuItens->popup(grdItens->viewport()->mapToGlobal(p)); });
    v->addWidget(grdItens, 1);
    lblTotalNota = new QLabel(w);
    lblTotalNota->setObjectName("lblTotalNota");
    lblTotalNota->setAlignment(Qt::AlignRight);
    v->addWidget(lblTotalNota);

    ColoreSeVazio(edtnota);
    // A null `mudou` fills the total without colouring either numeric field.
    AtualizaTotal(edtquant, edtcusto, edtTotal, nullptr);
    return w;
}

QWidget* TfcadEntrada::MontaAlteracao() {
    auto* w = new QWidget(pgPaginas);
    w->setObjectName("pgAlteracao");
    auto* f = new QFormLayout(w);
    edtcodalt = Texto(w, "edtcodalt");
    // Hidden: it holds the code of the entry being altered, which GravaAlteracao uses in its where
    // clause and its messages.
    edtcodalt->setVisible(false);
    dataalt = CampoData("dataalt", w);
    dataalt->setDate(QDate::currentDate());
    f->addRow("Data:", dataalt);
    edtNotaAlt = Texto(w, "edtNotaAlt", 50);
    f->addRow("Nota Fiscal:", edtNotaAlt);
    cbaFornecedores = new QComboBox(w);
    cbaFornecedores->setObjectName("cbaFornecedores");
    f->addRow("Fornecedor:", cbaFornecedores);
    std::tie(edtcodprodalt, lblProdutoAlt, edtquantAlt, edtcustoAlt, edtTotalAlt) =
        MontaItem(w, *f, "Produto:", {"edtcodprodalt", "lblProdutoAlt", "edtquantAlt", "edtcustoAlt", "edtTotalAlt"});
    ColoreSeVazio(edtNotaAlt);
    // Enter moves to the next field here too (the product code looks the product up).
    for (QWidget* c : w->findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(c) || qobject_cast<QComboBox*>(c) || qobject_cast<QDateEdit*>(c))
            c->installEventFilter(this);
    return w;
}

TfcadEntrada::TCamposItem TfcadEntrada::MontaItem(QWidget* pai, QFormLayout& f, const char* rotulo,
                                                  const std::array<const char*, 5>& nomes) {
    auto* codigo = Texto(pai, nomes[0], 20);
    codigo->setMaximumWidth(160);
    auto* produto = new QLabel(pai);
    produto->setObjectName(nomes[1]);
    auto* linha = new QHBoxLayout;
    linha->addWidget(codigo);
    linha->addWidget(produto, 1);
    f.addRow(rotulo, linha);
    // The quantity must be at least 0.001. The cost may be 0, but AtualizaTotal still shows a zero
    // cost in salmon.
    auto* quant = Numero(pai, nomes[2], "Quantidade", CasasQuantidade, 0.001, QuantidadeMaxima);
    quant->SetValor(1.0);
    f.addRow("Quantidade:", quant);
    auto* custo = Numero(pai, nomes[3], "Custo Unitário", 2, 0, CustoMaximo);
    custo->SetValor(0.0);
    f.addRow("Custo Unitário:", custo);
    auto* total = Texto(pai, nomes[4]);
    total->setReadOnly(true);
    total->setAlignment(Qt::AlignRight);
    f.addRow("Total:", total);
    // Each field passes itself as `mudou`, so only the field being typed in is coloured.
    connect(quant, &QLineEdit::textChanged, this, [=, this] { AtualizaTotal(quant, custo, total, quant); });
    connect(custo, &QLineEdit::textChanged, this, [=, this] { AtualizaTotal(quant, custo, total, custo); });
    ColoreSeVazio(codigo);
    // Leaving the code field (Tab, a click elsewhere) looks the product up
    // as Enter does, unless Enter already did.
    connect(codigo, &QLineEdit::editingFinished, this, [this, codigo] {
        // ProcuraProduto stores the text it searched for. After Enter on "123", Procurado is
        // "123", and the editingFinished that follows finds the same text and does not search
        // again.
        if (codigo->text().trimmed() != codigo->property(Procurado).toString())
            ExecutaComGuarda([this] { ProcuraProduto(); });
    });
    return {codigo, produto, quant, custo, total};
}

void TfcadEntrada::ColoreSeVazio(QLineEdit* campo) {
    // CampoVazio decides emptiness; the colour changes only when the text changes, not when the
    // field is built.
    connect(campo, &QLineEdit::textChanged, this, [campo] { Colore(campo, CampoVazio(campo->text().toStdString())); });
}

// A field whose text is no valid value leaves the total empty and shows salmon.
void TfcadEntrada::AtualizaTotal(TCampoNumero* quant, TCampoNumero* custo, QLineEdit* total, QObject* mudou) {
    const auto q = quant->ValorLido(), c = custo->ValorLido();
    // If either field cannot be read, the total is left empty and no stale value stays.
    total->setText(q && c ? QString::fromStdString(FormatBR::Numero(*q * *c, 2)) : QString());
    if (auto* campo = qobject_cast<TCampoNumero*>(mudou)) {
        const auto valor = campo->ValorLido();
        Colore(campo, !valor || *valor <= 0);
    }
}

// Hides every tab but `pagina`, so the user cannot switch between consulting, adding and altering
// while one of them is in progress.
void TfcadEntrada::SoUmaAba(QWidget* pagina) {
    for (QWidget* p : {pgCadastro, pgConsulta, pgAlteracao}) pgPaginas->setTabVisible(pgPaginas->indexOf(p), p == pagina);
    pgPaginas->setCurrentWidget(pagina);
}

void TfcadEntrada::PreencheFornecedores(QComboBox* combo) {
    combo->clear();
    TDbQuery q(dm_.Banco);
    q.SetSQL("select nome from fornecedores order by nome");
    q.Open();
    for (; !q.Eof(); q.Next()) combo->addItem(QString::fromStdString(q.Fields(0).AsString()));
    // The first supplier is selected when there is one. With no suppliers nothing is selected, and
    // CodigoFornecedor then has only an empty name to look up.
    combo->setCurrentIndex(combo->count() ? 0 : -1);
}

void TfcadEntrada::MostraDica() {
    // Indexed by the option number. Slot 1 (date) is null because its hint is built from today's
    // date below; no chosen option (a negative number) also gets the date hint.
    static const char* const dicas[] = {"O Código deve ser informado em número inteiro: 100", nullptr,
                                        "Deve ser informado o número da Nota Fiscal",
                                        "Informe o Nome/Razão Social do Fornecedor"};
    const int opcao = Opcao();
    lblDica->setText(opcao == 1 || opcao < 0
                         ? QString::fromStdString("A data deve ser informada neste formato: " + FormatBR::Data(Date()))
                         : QString::fromUtf8(dicas[opcao]));
}

void TfcadEntrada::PrimeiraLista(TDbDataSet& q) {
    // Lists only the entry with the highest code.
    q.SetSQL(std::string(TDM::SqlEntradas) + " where e.codigo = (select max(codigo) from entrada)");
}

void TfcadEntrada::ListaDosCodigos(TDbDataSet& q) {
    // Lists the entries whose codes lie in the range bound to :de and :ate, in code order.
    q.SetSQL(std::string(TDM::SqlEntradas) + " where e.codigo between :de and :ate order by e.codigo");
}

void TfcadEntrada::MontaPesquisa(TDbDataSet& q, int opcao, const std::string& texto) {
    const std::string base = std::string(TDM::SqlEntradas) + " where ";
    switch (opcao) {
    case 0:
        q.SetSQL(base + "e.codigo = :valor");
        q.ParamByName("valor").SetInteger(CodigoPesquisado(texto));
        break;
    case 1:
        q.SetSQL(base + "e.data = :valor");
        q.ParamByName("valor").SetDate(DataPesquisada(texto));
        break;
    default:
        // Options 2 and 3 search for text contained in the note or in the supplier's name, through
        // the :valor parameter.
        q.SetSQL(base + TextoContem(opcao == 2 ? "e.nota" : "f.nome"));
        q.ParamByName("valor").SetString(Contendo(texto));
        break;
    }
}

// Each time the form is shown it returns to a known state: new-line mode, today's date, suppliers
// reloaded, the date search selected, no pending lines, and only the list tab visible.
void TfcadEntrada::AoMostrar() {
    vacao = 0;
    edtdata->setDate(QDate::currentDate());
    PreencheFornecedores(cbxFornecedores);
    SetOpcao(1);
    MostraDica();
    ExcluiTodos();
    SoUmaAba(pgConsulta);
}

bool TfcadEntrada::eventFilter(QObject* objeto, QEvent* evento) {
    // Only the two product code fields treat Enter as a lookup. Returning true keeps the base
    // filter from also acting on that key press.
    if ((objeto == edtprod || objeto == edtcodprodalt) && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            ExecutaComGuarda([this] { ProcuraProduto(); });
            return true;
        }
    }
    return TfCadastroBase::eventFilter(objeto, evento);
}

void TfcadEntrada::FormShow() {
    TfCadastroBase::FormShow();
    if (!dbgrd1) return;
    dbgrd1->resizeColumnsToContents();
    // FormShow runs each time the form is shown. The flag keeps the double-click connection to
    // one, so a single double click does not run Altera several times.
    if (!duploCliqueLigado_) {
        // A double click on the list edits the entry.
        connect(dbgrd1, &QAbstractItemView::doubleClicked, this, [this] { acoes(2); });
        duploCliqueLigado_ = true;
    }
}

// 1 new lines, 2 alter the current entry, 3 cancel, 4 save, 5 delete, 6 search. Any other number
// does nothing.
void TfcadEntrada::acoes(int acao) {
    ExecutaComGuarda([this, acao] {
        switch (acao) {
        case 1: Entra(); break;
        case 2: Altera(); break;
        case 3:
            // Cancelling releases entrada_ and goes back to the list. Lines already in tbitens
            // stay until AoMostrar or a save clears them.
            entrada_.Solta();
            SoUmaAba(pgConsulta);
            MostraGravar(false);
            break;
        case 4: Grava(); break;
        case 5: Excluir(); break;
        case 6: Localizar(); break;
        default: break;
        }
    });
}

void TfcadEntrada::Entra() {
    SoUmaAba(pgCadastro);
    MostraGravar(true);
    vacao = 0;
    edtprod->setFocus();
}

// Does nothing without an open, non-empty list. Otherwise every field is loaded from the entry
// under the cursor.
void TfcadEntrada::Altera() {
    TDbDataSet& q = dm_.qentradas;
    if (!q.Active() || q.IsEmpty()) return;
    SoUmaAba(pgAlteracao);
    MostraGravar(true);
    PreencheFornecedores(cbaFornecedores);
    cbaFornecedores->setCurrentText(QString::fromStdString(q.FieldByName("FORNECEDOR").AsString()));
    edtcodalt->setText(QString::number(q.FieldByName("CODIGO").AsInteger()));
    dataalt->setDate(ParaQDate(q.FieldByName("DATA").AsDateTime()));
    edtNotaAlt->setText(QString::fromStdString(q.FieldByName("NOTA").AsString()));
    vcodprod = q.FieldByName("CODPROD").AsInteger();
    edtcodprodalt->setText(QString::number(vcodprod));
    // Marking the loaded code as already searched means leaving the field unchanged does not run
    // ProcuraProduto again. That search would replace the entry's cost with the product's
    // registered cost.
    edtcodprodalt->setProperty(Procurado, edtcodprodalt->text());
    lblProdutoAlt->setText(QString::fromStdString(q.FieldByName("PRODUTO").AsString()));
    edtquantAlt->SetValor(q.FieldByName("QUANT").AsDouble());
    edtcustoAlt->SetValor(q.FieldByName("PUNIT").AsDouble());
    AtualizaTotal(edtquantAlt, edtcustoAlt, edtTotalAlt, nullptr);
    dataalt->setFocus();
    // vacao becomes 1 only after the fields are filled; from here on ProcuraProduto and Grava work
    // on the Alteração tab.
    vacao = 1;
}

void TfcadEntrada::ProcuraProduto() {
    QLineEdit* campo = vacao == 0 ? edtprod : edtcodprodalt;
    // Recorded before the search, so the editingFinished that follows a failed Enter also skips a
    // second search.
    campo->setProperty(Procurado, campo->text().trimmed());
    const std::string texto = campo->text().trimmed().toStdString();
    TDbQuery q(dm_.Banco);
    q.SetSQL("select codigo, nome, custo from produtos where (codigo = :codigo) or (barras = :barras)");
    const int codigo = CodigoPesquisado(texto);
    // A 999999 from any text other than "999999" is sent as 999999999 to the code comparison. Then
    // only a text that is really "999999" finds product 999999 by its code, while the bar code is
    // still compared with the text as typed.
    q.ParamByName("codigo").SetInteger(codigo == 999999 && texto != "999999" ? 999999999 : codigo);
    q.ParamByName("barras").SetString(texto);
    q.Open();
    if (q.Eof()) {
        // No product until one is found or picked.
        vcodprod = 0;
        (vacao == 0 ? lblProduto : lblProdutoAlt)->clear();
        if (!EscolheProduto) return;
        // The picker starts empty when the code came out as 999999, and with the code's digits
        // otherwise.
        if (const auto escolhido = EscolheProduto(codigo == 999999 ? "" : std::to_string(codigo))) {
            campo->setText(QString::number(*escolhido));
            // Searches again with the chosen code, which fills vcodprod, the cost and the name as
            // a typed code would.
            ProcuraProduto();
        }
        return;
    }
    vcodprod = q.FieldByName("CODIGO").AsInteger();
    // vcusto keeps the registered cost; btnincprodClick compares the typed cost against it.
    vcusto = q.FieldByName("CUSTO").AsDouble();
    (vacao == 0 ? edtcusto : edtcustoAlt)->SetValor(vcusto);
    (vacao == 0 ? lblProduto : lblProdutoAlt)->setText(QString::fromStdString(q.FieldByName("NOME").AsString()));
    TCampoNumero* quantidade = vacao == 0 ? edtquant : edtquantAlt;
    quantidade->setFocus();
    quantidade->selectAll();
}

int TfcadEntrada::CodigoFornecedor(const QComboBox* combo) {
    const std::string codigo =
        BuscaCampo(dm_.Banco, "fornecedores", "nome", combo->currentText().toStdString(), "codigo", "S");
    // An empty result means no supplier has exactly the selected name.
    if (codigo.empty()) throw Exception("Fornecedor não cadastrado: \"" + combo->currentText().toStdString() + "\"");
    return std::stoi(codigo);
}

void TfcadEntrada::btnincprodClick() {
    // The product must have been found by ProcuraProduto since the last failed search.
    if (vcodprod == 0) throw Exception("Informe o produto.");
    const double quantidade = edtquant->Valor(), custo = edtcusto->Valor();
    // Compared in cents. For example, a registered 10.00 with 10.50 typed asks first; "no" adds
    // nothing. "yes" sets vcusto to 10.50, so a second line of that product at 10.50 is not asked
    // about again.
    if (Arredonda(2, custo) != Arredonda(2, vcusto)) {
        if (!Dialogs().Ask("O valor do custo difere do cadastro! Confirma ajustar cadastro?", "Confirmação")) return;
        vcusto = custo;  // the registered cost becomes this one when the lines are saved
    }
    // The supplier is resolved before Append, so an unknown supplier raises before any row is
    // started.
    const int fornecedor = CodigoFornecedor(cbxFornecedores);
    tbitens.Append();
    // Date, note and supplier are read from the header fields at each click, so lines gathered
    // across changes can differ in them.
    tbitens.FieldByName("Data").SetDateTime(ParaData(edtdata->date()));
    tbitens.FieldByName("nota").SetString(edtnota->text().toStdString());
    tbitens.FieldByName("quant").SetDouble(quantidade);
    tbitens.FieldByName("codprod").SetInteger(vcodprod);
    tbitens.FieldByName("Produto").SetString(lblProduto->text().toStdString());
    tbitens.FieldByName("punit").SetDouble(custo);
    tbitens.FieldByName("ptotal").SetDouble(Total(edtquant, edtcusto));
    tbitens.FieldByName("codfor").SetInteger(fornecedor);
    tbitens.FieldByName("fornecedor").SetString(cbxFornecedores->currentText().toStdString());
    tbitens.Post();
    MostraItens();
    edtdata->setFocus();
}

void TfcadEntrada::ExcluiItem() {
    // Removes the line under the grid's cursor; on an empty list only the total is redrawn.
    if (!tbitens.IsEmpty()) tbitens.Delete();
    MostraItens();
}

void TfcadEntrada::ExcluiTodos() {
    // Closing and reopening empties the in-memory table while keeping its field definitions.
    tbitens.Close();
    tbitens.Open();
    MostraItens();
}

void TfcadEntrada::MostraItens() {
    grdItens->Mostra();
    lblTotalNota->setText(QString::fromStdString("Total da Nota: " + FormatBR::Numero(TotalDosItens(), 2)));
}

Currency TfcadEntrada::TotalDosItens() {
    const int total = tbitens.FieldDefs().IndexOf("ptotal");
    Currency soma;
    for (int linha = 0; linha < tbitens.RecordCount(); ++linha)
        soma += Currency::FromDouble(tbitens.RowAt(linha)[total].AsDouble());
    return soma;
}

void TfcadEntrada::Grava() {
    // vacao decides the mode: 0 inserts the gathered lines, 1 updates the entry being altered.
    if (vacao == 0) GravaNovas();
    else GravaAlteracao();
}

void TfcadEntrada::VoltaAConsulta() {
    ExcluiTodos();
    SoUmaAba(pgConsulta);
    MostraGravar(false);
}

// The lines, their stock moves and the costs confirmed are one unit: stored
// once even when the answer to its commit is lost (the next "Gravar" asks
// the server first), or not at all, the lines kept for the next "Gravar".
void TfcadEntrada::GravaNovas() {
    if (tbitens.IsEmpty()) {
        Dialogs().ShowTyped(MessageType::Error, "Não existe ítens a serem processados!");
        return;
    }
    // Computed before VoltaAConsulta empties tbitens, because the record text and the final
    // message both need it.
    const Currency total = TotalDosItens();
    const TGravacaoDe entrada = TGravacaoDe::Registro("A entrada de " + FormatBR::Moeda(total), true,
                              "Os itens continuam na lista; grave de novo.");
    const TGravacao feita = GravaUmaVez(entrada, [this] { InsereItens(); }, "Erro no processo!");
    // Runs even when nothing was stored, since GravaUmaVez returned without raising.
    VoltaAConsulta();
    // The summary is shown only when the result is TGravacao::Gravada; the list of saved entries
    // is refreshed in every case.
    MostraNovas(total, feita == TGravacao::Gravada);
}

void TfcadEntrada::MostraNovas(const Currency& total, bool conta) {
    // gravadas_ holds the lowest and highest codes InsereItens got back. For example, (41, 43)
    // gives "Entradas nº 41 a 43 gravadas", and (41, 41) gives "Entrada nº 41 gravada".
    const auto [primeira, ultima] = gravadas_;
    MostraGravados(TDbValue(primeira), TDbValue(ultima));
    if (!conta) return;
    const std::string codigos = primeira == ultima ? "nº " + std::to_string(primeira)
                                                   : "nº " + std::to_string(primeira) + " a " + std::to_string(ultima);
    Dialogs().ShowTyped(MessageType::Information,
                        (primeira == ultima ? "Entrada " + codigos + " gravada"
                                            : "Entradas " + codigos + " gravadas") +
                            " (total de " + FormatBR::Moeda(total) + "). O estoque foi atualizado.");
}

TGravacao TfcadEntrada::GravaUmaVez(const TGravacaoDe& de, const std::function<void()>& grava, const char* erro) {
    // A lost connection passes through unchanged; any other Exception from `grava` is replaced by
    // the `erro` message. Confirma runs only after `grava` returns normally.
    return entrada_.Grava(dm_.transacao, de, [&] {
        try {
            grava();
        } catch (const EDbConnectionLost&) {
            throw;
        } catch (const Exception&) {
            throw Exception(erro);
        }
        entrada_.Confirma(dm_.transacao);
    });
}

// One prepared insert per line, all in the shared transaction: any number
// of lines.
void TfcadEntrada::InsereItens() {
    TDbStatement insere(dm_.Banco);
    // The returning clause gives each new row's code, which is fetched right after each Execute.
    insere.Prepare(dm_.transacao, "insert into entrada (data, produto, quant, punit, nota, fornecedor) "
                                  "values (?, ?, ?, ?, ?, ?) returning codigo");
    // The stored rows are read in place: moving the table's cursor would
    // redraw the grid for every line.
    std::vector<int> campos;
    for (const char* campo : {"Data", "codprod", "quant", "punit", "nota", "codfor"})
        campos.push_back(tbitens.FieldDefs().IndexOf(campo));
    // A line whose cost differs from the registered one was confirmed as
    // the product's new cost ("Processar ítem" asks before adding it).
    TDbStatement ajustaCusto(dm_.Banco);
    ajustaCusto.Prepare(dm_.transacao, "update produtos set custo = ? where codigo = ? and custo is distinct from ?");
    // Column positions are looked up once, outside the loop.
    const int codprod = tbitens.FieldDefs().IndexOf("codprod"), punit = tbitens.FieldDefs().IndexOf("punit");
    std::vector<TDbValue> valores(campos.size()), codigo;
    for (int linha = 0; linha < tbitens.RecordCount(); ++linha) {
        const TDbValue* registro = tbitens.RowAt(linha);
        for (size_t i = 0; i < campos.size(); ++i) valores[i] = registro[campos[i]];
        insere.Execute(dm_.transacao, valores);
        codigo.clear();
        insere.Fetch(codigo);
        const int gravada = codigo.at(0).AsInteger();
        // The first line resets the pair, so codes from an earlier save never widen the range. For
        // example, codes 41, 42 and 43 give (41, 43).
        gravadas_ = linha == 0 ? std::pair(gravada, gravada)
                               : std::pair(std::min(gravadas_.first, gravada), std::max(gravadas_.second, gravada));
        // "is distinct from" leaves a product whose cost already matches untouched. With two lines
        // for the same product, the later line's cost is the one left.
        ajustaCusto.Execute(dm_.transacao, {registro[punit], registro[codprod], registro[punit]});
    }
}

void TfcadEntrada::GravaAlteracao() {
    // Values are read before the confirmation and written as they stand, including the total
    // rounded by Total.
    const double quantidade = edtquantAlt->Valor(), custo = edtcustoAlt->Valor(),
                 total = Total(edtquantAlt, edtcustoAlt);
    if (!Dialogs().Ask("Confirma a alteração da Entrada?", "Edição")) return;
    // The same values written again move no stock: the database moves it by
    // the difference.
    const TGravacaoDe alteracao = TGravacaoDe::Registro("A alteração da entrada " + edtcodalt->text().toStdString(), true);
    GravaUmaVez(alteracao, [&] {
        TDbQuery q(dm_.Banco, &dm_.transacao);
        q.SetSQL("update entrada set data = :data, produto = :produto, quant = :quant, punit = :punit, "
                 "ptotal = :ptotal, nota = :nota, fornecedor = :fornecedor where codigo = :codigo");
        q.ParamByName("data").SetDate(ParaData(dataalt->date()));
        q.ParamByName("produto").SetInteger(vcodprod);
        q.ParamByName("quant").SetDouble(quantidade);
        q.ParamByName("punit").SetDouble(custo);
        q.ParamByName("ptotal").SetDouble(total);
        q.ParamByName("nota").SetString(edtNotaAlt->text().toStdString());
        // An unknown supplier raises inside the recording, and GravaUmaVez replaces it with "Erro
        // ao atualizar!".
        q.ParamByName("fornecedor").SetInteger(CodigoFornecedor(cbaFornecedores));
        q.ParamByName("codigo").SetInteger(edtcodalt->text().toInt());
        q.ExecSQL();
    }, "Erro ao atualizar!");
    // Reached only when GravaUmaVez returned. An exception skips the message and keeps the
    // Alteração tab with its values.
    Dialogs().ShowTyped(MessageType::Information, "Atualização realizada com sucesso!");
    VoltaAConsulta();
    // edtcodalt is not cleared by VoltaAConsulta, so it still holds the altered entry's code here.
    const TDbValue codigo(edtcodalt->text().toInt());
    MostraGravados(codigo, codigo);
}
