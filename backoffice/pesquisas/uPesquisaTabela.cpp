/*
 * Builds the shared lookup dialog from a TDescricao and runs its cycle: Pesquisa reads the box,
 * closes the dataset, lets the subclass's Localiza set the statement, then opens it and refreshes
 * the grid and the count. Selecting calls the subclass's Seleciona only when rows exist. An event
 * filter on the box and the grid moves arrows, Enter and typed characters between them. The
 * dataset is held by reference, and its statement at construction is kept so FormClose can give it
 * back.
 */
#include "backoffice/pesquisas/uPesquisaTabela.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <charconv>

#include "platform/db/DbDataSet.h"
#include "pos/comum/uTeclado.h"
#include "pos/core/uGuarda.h"

// sqlBase_ copies the statement before any Consulta replaces it; FormClose restores it.
TfPesquisaTabela::TfPesquisaTabela(TDbDataSet& dados, TDescricao d, QWidget* dono)
    : TFormulario(dono), AdvGlowButton1(nullptr), Teclado(nullptr), dados_(dados), sqlBase_(dados.SQL()),
      enterNaGradeSeleciona_(d.enterNaGradeSeleciona), zeroAoClicar_(d.zeroAoClicar), zeroAoEntrar_(d.zeroAoEntrar) {
    setWindowTitle(d.titulo);
    setAccessibleName(d.titulo);

    lblTitulo = new QLabel(d.titulo);
    lblTitulo->setStyleSheet("font-size: 14pt; font-weight: bold;");
    btnFechar = new QPushButton("Fechar");
    btnFechar->setObjectName("btnFechar");
    // Enter belongs to the search box and the grid, never to a button.
    btnFechar->setAutoDefault(false);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::close);
    auto* cabecalho = new QHBoxLayout;
    cabecalho->addWidget(lblTitulo, 1);
    cabecalho->addWidget(btnFechar);

    auto* grupo = new QGroupBox(" Filtrar por  ");
    auto* opcoes = new QHBoxLayout(grupo);
    rgOpcao = new QButtonGroup(this);
    for (int i = 0; i < d.opcoes.size(); ++i) {
        auto* opcao = new QRadioButton(d.opcoes[i]);
        // Each button's id is its index, which is what Opcao() returns and what the subclasses'
        // enums count on.
        rgOpcao->addButton(opcao, i);
        opcoes->addWidget(opcao);
    }
    opcoes->addStretch(1);
    // Called after the buttons exist; an id with no button checks nothing.
    SetOpcao(d.opcaoInicial);

    edtValorPesquisa = new QLineEdit;
    edtValorPesquisa->setObjectName("edtValorPesquisa");
    edtValorPesquisa->setAccessibleName("Valor da pesquisa");
    edtValorPesquisa->installEventFilter(this);
    connect(edtValorPesquisa, &QLineEdit::textEdited, this, [this](const QString& t) {
        // Rewrites only when something was lowercase, and restores the cursor because setText
        // moves it to the end; setText does not emit textEdited, so this does not recurse.
        if (t != t.toUpper()) {
            const int cursor = edtValorPesquisa->cursorPosition();
            edtValorPesquisa->setText(t.toUpper());
            edtValorPesquisa->setCursorPosition(cursor);
        }
    });
    connect(edtValorPesquisa, &QLineEdit::returnPressed, this, [this] { btnlocalizarClick(); });
    btnlocalizar = new QPushButton("Localizar");
    btnlocalizar->setObjectName("btnlocalizar");
    btnlocalizar->setAutoDefault(false);
    connect(btnlocalizar, &QPushButton::clicked, this, [this] { btnlocalizarClick(); });
    btnSelecionar = new QPushButton("Selecionar");
    btnSelecionar->setObjectName("btnSelecionar");
    btnSelecionar->setAutoDefault(false);
    connect(btnSelecionar, &QPushButton::clicked, this, [this] { btnSelecionarClick(); });
    auto* busca = new QHBoxLayout;
    busca->addWidget(new QLabel("Valor da pesquisa"));
    busca->addWidget(edtValorPesquisa, 1);
    busca->addWidget(btnlocalizar);
    busca->addWidget(btnSelecionar);
    if (d.teclado) {
        AdvGlowButton1 = new QPushButton("Teclado");
        AdvGlowButton1->setAutoDefault(false);
        connect(AdvGlowButton1, &QPushButton::clicked, this, [this] { AdvGlowButton1Click(); });
        busca->addWidget(AdvGlowButton1);
    }

    dbgrd1 = new TGradeDados(dados, std::move(d.colunas));
    dbgrd1->setObjectName("dbgrd1");
    dbgrd1->setAccessibleName("Resultado da pesquisa");
    // The row under the cursor in the lookups' own colour (red 0, green 204, blue 255).
    dbgrd1->setStyleSheet("QTableView::item:selected { background-color: rgb(0, 204, 255); color: black; }");
    dbgrd1->horizontalHeader()->setSectionsClickable(d.ordenaPorTitulo);
    dbgrd1->installEventFilter(this);
    connect(dbgrd1, &QTableView::doubleClicked, this, [this] { btnSelecionarClick(); });
    pnlTotalReg = new QLabel;
    pnlTotalReg->setAccessibleName("Total de registros");

    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(cabecalho);
    tudo->addWidget(grupo);
    tudo->addLayout(busca);
    tudo->addWidget(dbgrd1, 1);
    tudo->addWidget(pnlTotalReg);
    if (d.teclado) {
        Teclado = new TTeclado(TTeclado::Padrao(), this);
        Teclado->hide();
        tudo->addWidget(Teclado);
    }
    resize(1000, 600);
}

int TfPesquisaTabela::Opcao() const { return rgOpcao->checkedId(); }

void TfPesquisaTabela::SetOpcao(int opcao) {
    if (auto* botao = rgOpcao->button(opcao)) botao->setChecked(true);
}

void TfPesquisaTabela::Consulta(const std::string& sql, const TDbValue& valor) {
    dados_.Close();
    dados_.SetSQL(sql);
    // Statements with no :valor, like a full listing, pass a null TDbValue so no parameter is
    // looked up.
    if (!valor.IsNull()) dados_.ParamByName("valor").SetValue(valor);
}

void TfPesquisaTabela::Pesquisa() {
    const QString texto = edtValorPesquisa->text();
    const std::string maiusculas = TextoPesquisado(texto.toUpper().toStdString());
    const std::string digitado = TextoPesquisado(texto.toStdString());
    // Localiza expects a closed dataset; opening stays here so every option shares one open,
    // cursor and count path.
    dados_.Close();
    Localiza(Opcao(), maiusculas, digitado);
    dados_.Open();
    // Going to the last record and back leaves the cursor on the first row before the grid and the
    // count are read.
    dados_.Last();
    dados_.First();
    dbgrd1->Mostra();
    MostraTotal();
}

void TfPesquisaTabela::btnlocalizarClick() {
    ExecutaComGuarda([this] { Pesquisa(); });
}

void TfPesquisaTabela::btnSelecionarClick() {
    ExecutaComGuarda([this] {
        // Seleciona may read the current record only because of this check; an unopened or empty
        // result makes the button do nothing.
        if (dados_.Active() && !dados_.IsEmpty()) Seleciona();
    });
}

void TfPesquisaTabela::AdvGlowButton1Click() {
    if (Teclado) Teclado->setVisible(!Teclado->isVisible());
}

void TfPesquisaTabela::MostraVazio() {
    dados_.Close();
    dbgrd1->Mostra();
    MostraTotal();
}

void TfPesquisaTabela::MostraTotal() {
    // A closed dataset, as after MostraVazio, counts 0.
    const int n = dados_.Active() ? dados_.RecordCount() : 0;
    pnlTotalReg->setText("Total de Registros Encontrados = " + QString::number(n));
}

void TfPesquisaTabela::FormClose() {
    dados_.Close();
    dados_.SetSQL(sqlBase_);
    dbgrd1->Mostra();
}

void TfPesquisaTabela::showEvent(QShowEvent* event) {
    TFormulario::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window;
    // only the dialog's own show moves focus to the box.
    if (!event->spontaneous()) edtValorPesquisa->setFocus();
}

bool TfPesquisaTabela::eventFilter(QObject* objeto, QEvent* evento) {
    const auto tipo = evento->type();
    if (objeto == edtValorPesquisa) {
        // Applies only while option id 0 is checked, which is a code option in each lookup here;
        // the box's text is replaced, so clicking into "123" leaves "0".
        if (Opcao() == 0 && ((zeroAoClicar_ && tipo == QEvent::MouseButtonPress) || (zeroAoEntrar_ && tipo == QEvent::FocusIn)))
            edtValorPesquisa->setText("0");
        if (tipo == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent*>(evento)->key();
            // Returning true consumes the arrow, so it moves focus to the grid without also moving
            // the text cursor.
            if (tecla == Qt::Key_Up || tecla == Qt::Key_Down) {
                dbgrd1->setFocus();
                return true;
            }
        }
    } else if (objeto == dbgrd1 && tipo == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // Enter is always consumed in the grid, so it never reaches the dialog; it selects only
        // when the lookup asked for it.
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            if (enterNaGradeSeleciona_) btnSelecionarClick();
            return true;
        }
        // Any other key with text, such as a letter, goes to the box and is inserted there in
        // capitals at its cursor, so typing over the grid keeps extending the search.
        if (tecla->key() != Qt::Key_Up && tecla->key() != Qt::Key_Down && !tecla->text().isEmpty()) {
            edtValorPesquisa->setFocus();
            edtValorPesquisa->insert(tecla->text().toUpper());
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
