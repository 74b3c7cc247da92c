/*
 * A read-only dialog that shows the columns of the current line of DM->qitenspedidos. The
 * constructor builds one labelled line edit per entry of Campos in a grid and keys each one in
 * campos by its column name. MostraLinha then fills them from the dataset's current record, so the
 * opener must position qitenspedidos on the wanted line before constructing the dialog. The
 * Reimprimir button runs the reprint callback the opener passed, under ExecutaComGuarda.
 */
#include "pos/mapa/uDadosPedido.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string_view>

#include "platform/FormatBR.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {

// Column, row and column of the grid, label (empty: beside the previous one).
struct TCampo {
    // The column's name in qitenspedidos; it is also the edit's object name and its key in campos.
    const char* coluna;
    // The grid row, and which of the two label and edit pairs on that row the field uses. Its
    // label goes in grid column posicao*2 and its edit in the column after it.
    int linha, posicao;
    const char* rotulo;
};

// Example: PTOTAL at row 3, position 1 puts its label "Valor Total = " in grid column 2 and its
// edit in grid column 3, to the right of ACRESCIMO's pair in columns 0 and 1.
const TCampo Campos[] = {
    {"CODCLIENTE", 0, 0, "Cliente/Ficha"}, {"NOMECLIENTE", 0, 1, ""},
    {"CODPROD", 1, 0, "Produto"},          {"PRODUTO", 1, 1, ""},
    {"PUNITARIO", 2, 0, "Unitário"},       {"QUANTIDADE", 2, 1, "X"},
    {"ACRESCIMO", 3, 0, "+"},              {"PTOTAL", 3, 1, "Valor Total = "},
    {"CODGARCON", 4, 0, "Garçon"},         {"GARCON", 4, 1, ""},
    {"DATA", 5, 0, "Data"},                {"HORA", 5, 1, "Hora"},
    {"MESA", 6, 0, "Mesa"},                {"OBS", 7, 0, "Observações"},
};

// Chooses the format by column name. Dates and times go through FormatBR, the quantity gets three
// decimals, the money columns use the currency number format, and any other column is shown as
// plain text. A null field shows as empty.
std::string Texto(const TDbField& f) {
    if (f.IsNull()) return "";
    const std::string coluna = f.FieldName();
    if (coluna == "DATA") return FormatBR::Data(f.AsDateTime());
    if (coluna == "HORA") return FormatBR::Hora(f.AsDateTime());
    if (coluna == "QUANTIDADE") return FormatBR::Numero(f.AsDouble(), 3);
    if (coluna == "PUNITARIO" || coluna == "ACRESCIMO" || coluna == "PTOTAL") return FormatBR::Numero(f.AsCurrency());
    return f.AsString();
}

} // namespace

TfDadosPedido::TfDadosPedido(std::function<void()> reimprime, QWidget* parent)
    : QDialog(parent), reimprime_(std::move(reimprime)) {
    setWindowTitle("Dados do Pedido");
    auto* titulo = new QLabel("DADOS DO PEDIDO");
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setStyleSheet("font-size: 14pt; font-weight: bold;");
    auto* grade = new QGridLayout;
    for (const TCampo& c : Campos) {
        auto* campo = new QLineEdit;
        campo->setReadOnly(true);
        campo->setObjectName(c.coluna);
        grade->addWidget(new QLabel(c.rotulo), c.linha, c.posicao * 2);
        // OBS is the only field on its row, and it spans three grid columns so that the notes fill
        // the whole width.
        const int largura = std::string_view(c.coluna) == "OBS" ? 3 : 1;
        grade->addWidget(campo, c.linha, c.posicao * 2 + 1, 1, largura);
        campos[c.coluna] = campo;
    }
    // The names (client, product, waiter) in the right column take the width.
    grade->setColumnStretch(3, 1);
    setMinimumWidth(720);
    auto* reimprimir = new QPushButton("Reimprimir");
    connect(reimprimir, &QPushButton::clicked, this, [this] { btnReimprimirClick(); });
    auto* sair = new QPushButton("Sair");
    connect(sair, &QPushButton::clicked, this, [this] { btnSairClick(); });
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(reimprimir);
    botoes->addWidget(sair);
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(titulo);
    tudo->addLayout(grade);
    tudo->addLayout(botoes);
    MostraLinha();
}

void TfDadosPedido::MostraLinha() {
    TDbDataSet& l = DM->qitenspedidos;
    // With the dataset closed or empty, every field is blanked rather than read from a missing
    // record.
    for (auto& [coluna, campo] : campos)
        campo->setText(l.Active() && !l.IsEmpty() ? QString::fromStdString(Texto(l.FieldByName(coluna))) : QString());
}

void TfDadosPedido::btnReimprimirClick() {
    ExecutaComGuarda([this] { reimprime_(); });
}

void TfDadosPedido::btnSairClick() { close(); }
