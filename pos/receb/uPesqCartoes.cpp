/*
 * Builds the loyalty card search dialog and runs a search on the loyalty module's card query,
 * `qRDWCartoes`. Localizar builds a condition and ordering from the chosen radio button, opens the
 * query with the typed text as the `filtro` parameter, and copies its rows into the grid.
 * Selecionar moves the query to the grid's current row and passes it to the caller's callback.
 * Every way of closing the dialog goes through `done`, which closes the card query. An event
 * filter moves arrow keys, Enter and typing between the search box and the grid.
 */
#include "pos/receb/uPesqCartoes.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/ui/Dialogs.h"
#include "pos/receb/uDMRest.h"
#include "pos/core/uGuarda.h"
#include "pos/core/uTextoPesquisa.h"
#include "pos/comum/uTeclado.h"
#include "pos/core/udm.h"

namespace {

// The card query's columns shown, with their headings.
struct TColuna {
    const char* campo;
    const char* titulo;
};
// The order here is the grid's column order: MostraCartoes fills column c from `Colunas[c]`, so
// headings and cells stay aligned.
constexpr TColuna Colunas[] = {
    {"CODIGO", "Número"},   {"NOME", "Nome"},          {"CPF", "CPF"},
    {"RG", "RG"},           {"CEP", "CEP"},            {"ENDERECO", "Endereço"},
    {"CIDADE", "CIDADE"},   {"BAIRRO", "BAIRRO"},      {"UF", "UF"},
    {"TEL_CELULAR", "Celular"}, {"PONTOS", "Pontos"},  {"VPONTOS", "Valor em Pontos"},
    {"VISITAS", "Visitas"}, {"CREDITO", "Limite de Crédito"}, {"SALDO", "Saldo"},
    {"VLIMITE", "Min. Visitas"}, {"STATUS", "Liberado?"},
};


const QColor Liberado(0x9B, 0xF7, 0xDD);  // the colour value 0xDDF79B (blue, green, red)

// A null field shows as empty. PONTOS is formatted with no decimals and VPONTOS as money; every
// other field shows as its plain string.
std::string Celula(TDbRecordSet& q, const char* campo) {
    const TDbField& f = q.FieldByName(campo);
    if (f.IsNull()) return "";
    if (std::string(campo) == "PONTOS") return FormatBR::Numero(f.AsDouble(), 0);
    if (std::string(campo) == "VPONTOS") return FormatBR::Moeda(f.AsCurrency());
    return f.AsString();
}

} // namespace

TfPesqCartoes::TfPesqCartoes(int opcao, std::function<void(TDbRecordSet&)> selecionado, QWidget* parent)
    : QDialog(parent), vopcao(opcao), selecionado_(std::move(selecionado)) {
    setWindowTitle("Pesquisa Cartões Fidelidade");
    auto* titulo = new QLabel("Pesquisa Cartões Fidelidade");
    titulo->setStyleSheet("font-size: 14pt; font-weight: bold;");
    auto* filtro = new QGroupBox(" Filtrar por  ");
    rbCodigo = new QRadioButton("&Código");
    rbNome = new QRadioButton("&Nome");
    rbCPF = new QRadioButton("CP&F");
    rbCodigo->setChecked(true);
    auto* filtros = new QHBoxLayout(filtro);
    for (QRadioButton* r : {rbCodigo, rbNome, rbCPF}) filtros->addWidget(r);

    edtPesquisa = new QLineEdit("000000000");
    edtPesquisa->setObjectName("edtPesquisa");
    // `textEdited` fires only on the user's typing, not on `setText`, so the upper-casing does not
    // trigger itself again.
    connect(edtPesquisa, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) edtPesquisa->setText(t.toUpper());
    });
    connect(edtPesquisa, &QLineEdit::returnPressed, this, [this] { btnLocalizarClick(); });
    edtPesquisa->installEventFilter(this);

    auto* localizar = new QPushButton("Localizar");
    connect(localizar, &QPushButton::clicked, this, [this] { btnLocalizarClick(); });
    auto* selecionar = new QPushButton("Selecionar");
    connect(selecionar, &QPushButton::clicked, this, [this] { btnSelecionarClick(); });
    auto* btnTeclado = new QPushButton("Teclado");
    connect(btnTeclado, &QPushButton::clicked, this, [this] { btnTecladoClick(); });
    // With auto-default off, Enter in the search box only reaches `returnPressed` and does not
    // also press a button.
    for (QPushButton* b : {localizar, selecionar, btnTeclado}) b->setAutoDefault(false);

    grid = new QTableWidget(0, static_cast<int>(std::size(Colunas)));
    grid->setObjectName("grid");
    QStringList titulos;
    for (const TColuna& c : Colunas) titulos << QString::fromUtf8(c.titulo);
    grid->setHorizontalHeaderLabels(titulos);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A selected row is painted white on black, which replaces the colour MostraCartoes gives
    // entitled cards.
    grid->setStyleSheet("QTableWidget::item:selected { background: white; color: black; }");
    grid->verticalHeader()->hide();
    grid->installEventFilter(this);
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this] { btnSelecionarClick(); });

    lblTotal = new QLabel;
    teclado = new TTeclado(TTeclado::Padrao());
    teclado->hide();

    auto* pesquisa = new QHBoxLayout;
    pesquisa->addWidget(filtro);
    pesquisa->addWidget(edtPesquisa, 1);
    pesquisa->addWidget(localizar);
    pesquisa->addWidget(selecionar);
    pesquisa->addWidget(btnTeclado);
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(titulo);
    tudo->addLayout(pesquisa);
    tudo->addWidget(grid, 1);
    tudo->addWidget(lblTotal);
    tudo->addWidget(teclado);
    resize(900, 500);
}

TfPesqCartoes::~TfPesqCartoes() = default;

void TfPesqCartoes::btnLocalizarClick() {
    ExecutaComGuarda([this] {
        // The typed text never enters the SQL. Each condition names the parameter `filtro`, which
        // AbreCartoes binds from the map. Código is the fallback when neither Nome nor CPF is
        // checked.
        const std::string final = rbNome->isChecked()  ? " and " + PadraoContem("c.nome", "filtro") + " order by nome"
                                  : rbCPF->isChecked() ? " and " + PadraoContem("c.cpf", "filtro") + " order by cpf"
                                                       : " and " + PadraoContem("c.codigo", "filtro") + " order by codigo";
        TDMRest& fidelidade = ModuloFidelidade();
        fidelidade.AbreCartoes(final, {{"filtro", TDbValue(Contendo(edtPesquisa->text().toStdString()))}});
        MostraCartoes();
        lblTotal->setText(
            QString::fromStdString("Total de Registros Encontrados = " +
                                   std::to_string(fidelidade.qRDWCartoes.RecordCount())));
    });
}

void TfPesqCartoes::MostraCartoes() {
    TDbRecordSet& q = ModuloFidelidade().qRDWCartoes;
    // The row count is set from RecordCount first; `linha` then advances together with `q.Next()`,
    // so grid row n holds record n+1.
    grid->setRowCount(q.RecordCount());
    int linha = 0;
    for (q.First(); !q.Eof(); q.Next(), ++linha) {
        // STATUS "S" colours every cell of that card's row.
        const bool liberado = q.FieldByName("STATUS").AsString() == "S";
        for (int c = 0; c < static_cast<int>(std::size(Colunas)); ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(Celula(q, Colunas[c].campo)));
            item->setBackground(liberado ? Liberado : QColor(Qt::white));
            grid->setItem(linha, c, item);
        }
    }
    // The query is rewound so it matches grid row 0, and a current cell is set only when there are
    // rows.
    q.First();
    if (q.RecordCount() > 0) grid->setCurrentCell(0, 0);
}

void TfPesqCartoes::btnSelecionarClick() {
    ExecutaComGuarda([this] {
        TDbRecordSet& q = ModuloFidelidade().qRDWCartoes;
        // With no open query, no rows or no current row, nothing happens and the dialog stays
        // open.
        if (!q.Active() || q.IsEmpty() || grid->currentRow() < 0) return;
        // Record numbers start at 1. For example, grid row 2 is record 3.
        q.SetRecNo(grid->currentRow() + 1);
        // In mode 1 a card whose STATUS is not "S" gets only the message and the callback is not
        // called. `accept()` runs on both branches.
        if (vopcao == 1 && q.FieldByName("STATUS").AsString() != "S")
            Dialogs().ShowMessage("Cartão sem direito a resgate!");
        else
            selecionado_(q);
        accept();
    });
}

// A click in the search box with Código chosen replaces its text with "0".
void TfPesqCartoes::edtPesquisaClick() {
    if (rbCodigo->isChecked()) edtPesquisa->setText("0");
}

void TfPesqCartoes::btnTecladoClick() { teclado->setVisible(!teclado->isVisible()); }

void TfPesqCartoes::FormClose() {
    if (DM && DM->DMRest) DM->DMRest->FechaCartoes();
}

// `done` is the path of accept, reject and closing, so the card query is closed on each of them.
void TfPesqCartoes::done(int resultado) {
    FormClose();
    QDialog::done(resultado);
}

bool TfPesqCartoes::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == edtPesquisa && evento->type() == QEvent::MouseButtonPress) {
        edtPesquisaClick();
    } else if (objeto == edtPesquisa && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Up || tecla == Qt::Key_Down) {
            grid->setFocus();
            return true;
        }
    } else if (objeto == grid && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            btnSelecionarClick();
            return true;
        }
        // Any other key in the grid moves focus to the search box. Returning false still delivers
        // that key to the grid, so only the keys after it reach the box.
        if (tecla != Qt::Key_Up && tecla != Qt::Key_Down && tecla != Qt::Key_Left && tecla != Qt::Key_Right) {
            edtPesquisa->setFocus();
            return false;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
