/*
 * Builds a search dialog shared by subclasses: filter radio buttons, an upper-case search field
 * with an on-screen keyboard, "Localizar" and "Selecionar", a read-only result grid and a record
 * count. "Localizar" (button or Enter in the field) passes the checked filter id and the typed
 * text to the subclass's Localiza, then MostraResultado copies Dados() into the grid using the
 * column list given at construction. "Selecionar" (button, double click, or Enter in the grid when
 * EnterNaGradeSeleciona allows it) moves Dados() to the grid's current row and calls Seleciona.
 * Both actions run inside ExecutaComGuarda, and eventFilter moves keys between the field and the
 * grid.
 */
#include "pos/comum/uPesquisa.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/FormatBR.h"
#include "platform/db/DbRecordSet.h"
#include "pos/comum/uColunasGrade.h"
#include "pos/core/uGuarda.h"
#include "pos/core/uTextoPesquisa.h"
#include "pos/comum/uTeclado.h"

TfPesquisa::TfPesquisa(const char* titulo, const QStringList& filtros, int filtroPadrao,
                       std::vector<TColuna> colunas, QWidget* parent)
    : TFormulario(parent), colunas_(std::move(colunas)) {
    setWindowTitle(titulo);
    auto* cabecalho = new QLabel(titulo);
    cabecalho->setStyleSheet("font-size: 16pt; font-weight: bold;");

    auto* filtro = new QGroupBox(" Filtrar por  ");
    auto* opcoes = new QHBoxLayout(filtro);
    // Each radio button's id is its position in `filtros`, so Filtro() returns the index of the
    // chosen filter, or -1 when none is checked.
    rgFiltro = new QButtonGroup(this);
    for (int i = 0; i < filtros.size(); ++i) {
        auto* opcao = new QRadioButton(filtros[i]);
        rgFiltro->addButton(opcao, i);
        opcoes->addWidget(opcao);
    }
    // This has to run after the loop above: before the buttons exist, button(filtroPadrao) finds
    // nothing and no filter would be checked.
    SetFiltro(filtroPadrao);

    edtValorPesquisa = new QLineEdit;
    edtValorPesquisa->installEventFilter(this);
    // textEdited fires only on user edits and never on setText, so rewriting the text here does
    // not call this lambda again; the text is replaced only when upper-casing changes it.
    connect(edtValorPesquisa, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) edtValorPesquisa->setText(t.toUpper());
    });
    connect(edtValorPesquisa, &QLineEdit::returnPressed, this, [this] { btnLocalizarClick(); });
    auto* localizar = new QPushButton("Localizar");
    connect(localizar, &QPushButton::clicked, this, [this] { btnLocalizarClick(); });
    auto* selecionar = new QPushButton("Selecionar");
    connect(selecionar, &QPushButton::clicked, this, [this] { btnSelecionarClick(); });
    auto* busca = new QHBoxLayout;
    busca->addWidget(new QLabel("Valor da pesquisa"));
    busca->addWidget(edtValorPesquisa, 1);
    busca->addWidget(localizar);
    busca->addWidget(selecionar);

    // Grid column c shows colunas_[c]; MostraResultado depends on the header order and the column
    // vector matching.
    DBGrid1 = new QTableWidget(0, static_cast<int>(colunas_.size()));
    QStringList titulos;
    for (const TColuna& c : colunas_) titulos << c.titulo;
    DBGrid1->setHorizontalHeaderLabels(titulos);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    AjustaColunas(DBGrid1, 1);
    DBGrid1->setStyleSheet("QTableWidget::item:selected { background-color: #00CCFF; color: black; }");
    // The grid and the search field both pass through eventFilter, which sends arrow keys to the
    // grid and typed characters back to the field.
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { btnSelecionarClick(); });
    pnlTotalReg = new QLabel;

    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(cabecalho);
    tudo->addWidget(filtro);
    tudo->addLayout(busca);
    tudo->addWidget(DBGrid1, 1);
    tudo->addWidget(pnlTotalReg);
    // The keyboard's keys never take focus, so they type into whichever widget has focus (normally
    // the search field).
    tudo->addWidget(new TTeclado(TTeclado::Padrao(), this));  // types into the search field
    resize(800, 600);
}

int TfPesquisa::Filtro() const { return rgFiltro->checkedId(); }

void TfPesquisa::SetFiltro(int filtro) {
    // button() returns null for an id that has no button, and then the current choice stays as it
    // is.
    if (auto* opcao = rgFiltro->button(filtro)) opcao->setChecked(true);
}

void TfPesquisa::btnLocalizarClick() {
    ExecutaComGuarda([this] {
        // MostraResultado runs after Localiza in the same guarded call, so if Localiza throws, the
        // grid keeps the previous result.
        Localiza(Filtro(), TextoPesquisado(edtValorPesquisa->text().toUpper().toStdString()));
        MostraResultado();
    });
}

void TfPesquisa::btnSelecionarClick() {
    ExecutaComGuarda([this] {
        // Seleciona runs only when the grid's row could be matched to a record; with no row, or a
        // closed or shorter data set, nothing happens.
        if (PosicionaNaGrade()) Seleciona();
    });
}

void TfPesquisa::edtValorPesquisaClick() {
    // Clicking the field while filter 0 is chosen replaces whatever was typed with "0".
    if (Filtro() == 0) edtValorPesquisa->setText("0");
}

bool TfPesquisa::PosicionaNaGrade() {
    TDbRecordSet& dados = Dados();
    const int linha = DBGrid1->currentRow();
    // currentRow() is -1 when no row is current; the upper bound stops a grid left over from an
    // earlier search from pointing past the current data.
    if (!dados.Active() || linha < 0 || linha >= dados.RecordCount()) return false;
    // Record numbers start at 1: grid row 0 is record 1, and row 4 is record 5.
    dados.SetRecNo(linha + 1);
    return true;
}

void TfPesquisa::PintaCelula(QTableWidgetItem&, const std::string&, const TDbValue&) {}

void TfPesquisa::MostraResultado() {
    TDbRecordSet& dados = Dados();
    const int n = dados.RecordCount();
    // Setting the row count to the record count drops any extra rows left by a longer earlier
    // result.
    DBGrid1->setRowCount(n);
    for (int c = 0; c < static_cast<int>(colunas_.size()); ++c) {
        const TColuna& coluna = colunas_[c];
        // The field index is looked up once per column by name and then reused for every row.
        const int campo = dados.FieldDefs().IndexOf(coluna.campo);
        for (int i = 0; i < n; ++i) {
            const TDbValue& valor = dados.RowAt(i)[campo];
            // A text column (casas -1) or a null value shows AsString; a value in a column with
            // casas 2 goes through FormatBR::Numero with 2 decimals and, on the next line, is
            // right-aligned.
            const std::string texto =
                coluna.casas < 0 || valor.IsNull() ? valor.AsString() : FormatBR::Numero(valor.AsDouble(), coluna.casas);
            auto* celula = new QTableWidgetItem(QString::fromStdString(texto));
            if (coluna.casas >= 0) celula->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The subclass hook runs after the text and alignment are set, so it can override them
            // before the grid takes the item.
            PintaCelula(*celula, coluna.campo, valor);
            DBGrid1->setItem(i, c, celula);
        }
    }
    // The first row is selected so that "Selecionar" or Enter acts on it without a click; with no
    // rows nothing is selected.
    if (n > 0) DBGrid1->selectRow(0);
    MostraTotal(n);
}

void TfPesquisa::MostraTotal(int registros) {
    pnlTotalReg->setText("Total de Registros Encontrados = " + QString::number(registros));
}

// The result data set is closed when the form closes.
void TfPesquisa::FormClose() { Dados().Close(); }

bool TfPesquisa::eventFilter(QObject* objeto, QEvent* evento) {
    // The click is not consumed: the base handler still runs, so the field also gets its normal
    // mouse handling.
    if (objeto == edtValorPesquisa && evento->type() == QEvent::MouseButtonPress) {
        edtValorPesquisaClick();
    } else if (objeto == edtValorPesquisa && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        // Up and Down in the field move focus to the grid and are swallowed, so the field never
        // acts on them.
        if (tecla == Qt::Key_Up || tecla == Qt::Key_Down) {
            DBGrid1->setFocus();
            return true;
        }
    } else if (objeto == DBGrid1 && evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            if (EnterNaGradeSeleciona()) btnSelecionarClick();
            // Enter in the grid is always swallowed, even when EnterNaGradeSeleciona says it
            // should not select.
            return true;
        }
        // Any other key pressed in the grid is sent to the search field as its upper-case text, so
        // typing continues the search; only Up and Down stay in the grid for moving between rows.
        if (tecla->key() != Qt::Key_Up && tecla->key() != Qt::Key_Down) {
            edtValorPesquisa->setFocus();
            edtValorPesquisa->insert(tecla->text().toUpper());
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
