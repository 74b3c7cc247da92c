/*
 * Stock card of one product: for a code and a date range it opens qFichaProd with vprodcod,
 * vdataini and vdatafim and lists the movements, with losses in red. A side panel shows the
 * opening balance, the sums of incoming and outgoing quantities, and the resulting final balance.
 * Filtering clears the previous result first, so a rejected code or an empty period leaves the
 * grid, count and panel blank. The query is held in TDM and is closed when the screen closes or is
 * destroyed.
 */
#include "backoffice/relatorios/uFiltraFichaProd.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "backoffice/relatorios/uTelaRelatorio.h"
#include "platform/FormatBR.h"
#include "platform/ui/Dialogs.h"
#include "pos/comum/uGradeDados.h"
#include "pos/core/funcoes.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

using namespace TelaRelatorio;

namespace {

// A framed, right-aligned label with a minimum width, used for each value of the side panel.
QLabel* Valor(const char* nome) {
    auto* l = new QLabel;
    l->setObjectName(nome);
    l->setFrameShape(QFrame::StyledPanel);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(120);
    return l;
}

} // namespace

TfFiltraFichaProd::TfFiltraFichaProd(TDM& dm, QWidget* parent) : TFormulario<QDialog>(parent), dm_(dm) {
    setWindowTitle("Ficha do Produto");
    setObjectName("fFiltraFichaProd");
    auto* tudo = new QVBoxLayout(this);
    BarraDeTitulo(*this, "Ficha do Produto", *tudo);

    edtCodigo = new QLineEdit;
    edtCodigo->setObjectName("edtCodigo");
    // The box can still be empty, which btnFiltrarClick rejects with a warning.
    edtCodigo->setValidator(new QIntValidator(0, 999999999, edtCodigo));
    edataini = CampoData("edataini");
    edatafim = CampoData("edatafim");
    auto* filtro = new QFormLayout;
    filtro->addRow(QString::fromUtf8("Código do Produto"), edtCodigo);
    filtro->addRow("Data Inicial", edataini);
    filtro->addRow("Data Final", edatafim);
    btnFiltrar = Botao("Filtrar", "btnFiltrar", this, [this] { ExecutaComGuarda([this] { btnFiltrarClick(); }); });
    // Neither has an action on this screen.
    btnLocalizarProduto = Botao("Localizar Produto", "btnLocalizarProduto", this, [] {});
    btnImprimir = Botao("Imprimir", "btnImprimir", this, [] {});
    for (QPushButton* b : {btnLocalizarProduto, btnImprimir}) {
        b->setEnabled(false);
        b->setToolTip(QString::fromUtf8("Não disponível nesta tela"));
    }
    auto* topo = new QHBoxLayout;
    topo->addLayout(filtro);
    topo->addWidget(btnFiltrar);
    topo->addWidget(btnLocalizarProduto);
    topo->addWidget(btnImprimir);
    topo->addStretch(1);
    tudo->addLayout(topo);

    grid = new TGradeDados(dm_.qFichaProd, {{"DATA", "Data", -1, 11},
                                            {"OPERACAO", "Operação", -1, 15},
                                            {"NOTA", "Documento", -1, 20},
                                            {"QUANTIDADE", "Quantidade", 3},
                                            {"CUSTO", "Custo", 2},
                                            {"VALOR", "Valor", 2}});
    grid->setObjectName("grid");
    // Reads OPERACAO straight from the row buffer by record index, without moving the cursor; rows
    // whose operation is exactly "Perdas" get red text, and others get the default colour (an
    // invalid QColor).
    grid->Modelo().CorDoTexto = [this](int registro) {
        const TDbValue& v = dm_.qFichaProd.RowAt(registro)[dm_.qFichaProd.FieldByName("OPERACAO").Index()];
        return v.AsString() == "Perdas" ? QColor(Qt::red) : QColor();
    };

    lblCodProd = Valor("lblCodProd");
    lblProduto = Valor("lblProduto");
    lblProduto->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblSaldoAnterior = Valor("lblSaldoAnterior");
    lblEntradas = Valor("lblEntradas");
    lblSaidas = Valor("lblSaidas");
    lblSaldoFinal = Valor("lblSaldoFinal");
    auto* lado = new QGroupBox("Produto");
    auto* campos = new QFormLayout(lado);
    campos->addRow(QString::fromUtf8("Código"), lblCodProd);
    campos->addRow("Produto", lblProduto);
    campos->addRow("Saldo Inicial", lblSaldoAnterior);
    campos->addRow("Entradas", lblEntradas);
    campos->addRow(QString::fromUtf8("Saídas"), lblSaidas);
    campos->addRow("Saldo Final", lblSaldoFinal);

    auto* meio = new QHBoxLayout;
    meio->addWidget(grid, 1);
    meio->addWidget(lado);
    tudo->addLayout(meio, 1);
    pnlTotal = PainelContagem();
    tudo->addWidget(pnlTotal);
    resize(1100, 600);
}

TfFiltraFichaProd::~TfFiltraFichaProd() { dm_.qFichaProd.Close(); }

void TfFiltraFichaProd::FormShow() {
    // The range defaults to the last seven days through today.
    edataini->setDate(QDate::currentDate().addDays(-7));
    edatafim->setDate(QDate::currentDate());
}

void TfFiltraFichaProd::FormClose() {
    dm_.qFichaProd.Close();
    grid->Mostra();
}

void TfFiltraFichaProd::btnFiltrarClick() {
    TDbDataSet& q = dm_.qFichaProd;
    q.Close();
    // The grid and totals are cleared before validation, so a rejected code or an empty period
    // never leaves the previous product's figures on screen.
    grid->Mostra();
    MostraTotais();
    bool ok = false;
    // toInt fails on empty text, which ends the filter with a warning.
    const int codigo = edtCodigo->text().toInt(&ok);
    if (!ok) {
        Dialogs().ShowTyped(MessageType::Warning, "Informe o código do produto!");
        return;
    }
    q.ParamByName("vprodcod").SetInteger(codigo);
    q.ParamByName("vdataini").SetDate(ParaData(edataini->date()));
    q.ParamByName("vdatafim").SetDate(ParaData(edatafim->date()));
    q.Open();
    if (q.IsEmpty()) {
        // Closing an empty result makes the count show 0 and keeps the panel blank.
        q.Close();
        MostraContagem(*pnlTotal, q);
        Dialogs().ShowTyped(MessageType::Error, "Não há dados para serem listados!");
        return;
    }
    q.First();
    grid->Mostra();
    MostraContagem(*pnlTotal, q);
    MostraTotais();
}

void TfFiltraFichaProd::MostraTotais() {
    TDbDataSet& q = dm_.qFichaProd;
    // The labels are cleared first, so a closed or empty query leaves the panel blank.
    const bool dados = q.Active() && !q.IsEmpty();
    for (QLabel* l : {lblCodProd, lblProduto, lblSaldoAnterior, lblEntradas, lblSaidas, lblSaldoFinal}) l->clear();
    if (!dados) return;
    const TDbValue* primeira = q.RowAt(0);
    const int quantidade = q.FieldByName("QUANTIDADE").Index();
    Currency entradas, saidas;  // quantities have three places: exact in Currency
    // Each movement's sign decides its side: quantities 10, -3 and -2.5 give entradas 10 and
    // saidas 5.5, and with a SALDOANTERIOR of 4 the final balance is 8.5. A zero quantity counts
    // as an entrada and adds nothing.
    for (int linha = 0; linha < q.RecordCount(); ++linha) {
        const Currency movimento = q.RowAt(linha)[quantidade].AsCurrency();
        if (movimento >= Currency()) entradas += movimento;
        else saidas -= movimento;
    }
    // The opening balance, code and name are read from the first row only.
    const Currency anterior = primeira[q.FieldByName("SALDOANTERIOR").Index()].AsCurrency();
    // Shown with three places, as quantities are.
    auto mostra = [](QLabel* l, Currency valor) { l->setText(QString::fromStdString(FormatBR::Numero(valor, 3))); };
    lblCodProd->setText(QString::fromStdString(primeira[q.FieldByName("CODPROD").Index()].AsString()));
    lblProduto->setText(QString::fromStdString(primeira[q.FieldByName("PRODUTO").Index()].AsString()));
    mostra(lblSaldoAnterior, anterior);
    mostra(lblEntradas, entradas);
    mostra(lblSaidas, saidas);
    mostra(lblSaldoFinal, anterior + entradas - saidas);
}
