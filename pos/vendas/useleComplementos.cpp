/*
 * Dialog that shows a product group's complements as toggle buttons, adds the marked ones up as a
 * per-unit addition and builds a sale line from them. FormShow copies the group's rows from the
 * query into the in-memory table, then builds the buttons and the totals. Each button click flips
 * its row's "marcado" flag, adjusts vValorComp and recomputes the totals. Value mode (vValor > 0)
 * derives the quantity from the amount, while quantity mode takes it from the edit box. Confirming
 * stores a TItemComplementado in resultado_ and closes; cancelling closes without setting it.
 */
#include "pos/comum/uCampoPasso.h"
#include "pos/vendas/useleComplementos.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/Utf8.h"
#include "pos/core/funcoes.h"
#include "pos/core/funcoesSistema.h"
#include "pos/comum/uCampoNumerico.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {

// CriaBotoes uses this for the column (k % 3), the row (k / 3) and to split the viewport width.
constexpr int ComplementosPorLinha = 3;
// Button height in pixels; each row takes this plus one pixel of gap.
constexpr int AlturaDoBotao = 80;

// The two glyphs of a complement button: 0 marked, 1 unmarked.
QIcon Glifo(const QWidget& w, bool marcado) {
    return w.style()->standardIcon(marcado ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogCancelButton);
}

std::string Aparado(const QString& texto) { return texto.trimmed().toStdString(); }

} // namespace

TfseleComplementos::TfseleComplementos(QWidget* parent)
    : TFormulario(parent), qconsComplementos(DM->Banco, &DM->transacao) {
    setWindowTitle("Complementos");
    // The query is parameterized by group; FormShow binds :grupo from vGrupo before each open.
    qconsComplementos.SetSQL("select codigo, descricao, valor from complementos where grupo = :grupo");
    tabComplementos.AddFieldDef("codigo", TFieldType::Integer);
    tabComplementos.AddFieldDef("descricao", TFieldType::String, 100);
    tabComplementos.AddFieldDef("valor", TFieldType::Numeric, 8, 4);
    // Holds "S" or "N"; AlternaComplemento and Observacao only test for "S".
    tabComplementos.AddFieldDef("marcado", TFieldType::String, 1);
    // New rows start unmarked with a zero value, so every row appended in FormShow begins
    // unmarked.
    tabComplementos.OnNewRecord = [](TDbRecordSet& r) {
        r.FieldByName("valor").SetCurrency(Currency());
        r.FieldByName("marcado").SetString("N");
    };

    lblProduto = new QLabel;
    edtQuant = new QLineEdit;
    // textEdited fires only on user edits, not on setText, so the setText calls in
    // CalculaTotalComplementos do not re-enter edtQuantChange.
    connect(edtQuant, &QLineEdit::textEdited, this, [this] { edtQuantChange(); });
    lblComplementos = new QLabel;
    lblTotal = new QLabel;
    edtObs = new QLineEdit;
    ScrollBox1 = new QScrollArea;
    // Buttons are laid out to the viewport width, so only vertical scrolling is needed.
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* valores = new QHBoxLayout;
    valores->addWidget(new QLabel("Quantidade"));
    valores->addWidget(edtQuant);
    valores->addWidget(new QLabel("Complementos"));
    valores->addWidget(lblComplementos);
    valores->addWidget(new QLabel("Total"));
    valores->addWidget(lblTotal);
    auto* botoes = LinhaDeBotoes(this, {{"Confirmar", [this] { btnConfirmarClick(); }},
                                        {"Cancelar", [this] { btnCancelarClick(); }}});

    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(lblProduto);
    tudo->addWidget(ScrollBox1, 1);
    tudo->addLayout(valores);
    tudo->addWidget(new QLabel("Observação"));
    tudo->addWidget(edtObs);
    tudo->addLayout(botoes);
    resize(640, 480);
}

void TfseleComplementos::FormShow() {
    ExecutaComGuarda([this] {
        // The table is rebuilt with every row unmarked, so the running sum must restart at zero to
        // match it.
        vValorComp = Currency();
        // In value mode the quantity follows from the amount.
        edtQuant->setReadOnly(ModoValor());
        lblProduto->setText(QString::fromStdString(vNomeProd + " ( " +
                                                   FormatBR::Moeda(Currency::FromDouble(vUnit)) + " )"));
        tabComplementos.Close();
        // The table is reopened and refilled from the query for the current vGrupo on every show.
        tabComplementos.Open();
        qconsComplementos.Close();
        qconsComplementos.ParamByName("grupo").SetInteger(vGrupo);
        qconsComplementos.Open();
        for (; !qconsComplementos.Eof(); qconsComplementos.Next()) {
            tabComplementos.Append();
            tabComplementos.FieldByName("codigo").SetValue(qconsComplementos.FieldByName("codigo").Value());
            tabComplementos.FieldByName("descricao").SetValue(qconsComplementos.FieldByName("descricao").Value());
            tabComplementos.FieldByName("valor").SetCurrency(qconsComplementos.FieldByName("valor").AsCurrency());
            tabComplementos.Post();
        }
        qconsComplementos.Close();
        // Buttons are built after the table is filled, since CriaBotoes walks its rows; totals
        // come last so the labels show the reset sum.
        CriaBotoes();
        CalculaTotalComplementos();
    });
}

// Three buttons a row, as many rows as needed, in list order.
void TfseleComplementos::CriaBotoes() {
    botoes_ = new QWidget;  // the scroll box destroys the previous one
    // Column width: a 600-pixel viewport gives w = 199, so the fifth button (k = 4) sits at x =
    // 1*199+1 = 200, y = 1*81+1 = 82.
    const int w = ScrollBox1->viewport()->width() / ComplementosPorLinha - 1;
    for (int k = 0; k < tabComplementos.RecordCount(); ++k) {
        // SetRecNo is one-based, hence k + 1.
        tabComplementos.SetRecNo(k + 1);
        const int codigo = tabComplementos.FieldByName("codigo").AsInteger();
        auto* b = new QToolButton(botoes_);
        b->setGeometry((k % ComplementosPorLinha) * w + 1, (k / ComplementosPorLinha) * (AlturaDoBotao + 1) + 1, w,
                       AlturaDoBotao);
        b->setText(QString::fromStdString(tabComplementos.FieldByName("descricao").AsString() + "\n" +
                                          FormatBR::Moeda(tabComplementos.FieldByName("valor").AsCurrency())));
        b->setToolTip(QString::number(codigo));
        // BotaoDoComplemento finds the button again through this property.
        b->setProperty("codigo", codigo);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setStyleSheet("font-size: 13pt; color: #000080;");
        b->setIcon(Glifo(*this, false));
        // The lambda captures the code, not the row number, so the toggle finds its row with
        // Locate.
        connect(b, &QToolButton::clicked, this, [this, codigo] { AlternaComplemento(codigo); });
    }
    // Rows are rounded up: 7 complements give (7+2)/3 = 3 rows and a minimum height of 3*81+1 =
    // 244.
    const int linhas = (tabComplementos.RecordCount() + ComplementosPorLinha - 1) / ComplementosPorLinha;
    botoes_->setMinimumSize(ScrollBox1->viewport()->width(), linhas * (AlturaDoBotao + 1) + 1);
    ScrollBox1->setWidget(botoes_);
}

QToolButton* TfseleComplementos::BotaoDoComplemento(int codigo) const {
    // Null until the first FormShow has built the buttons.
    if (!botoes_) return nullptr;
    for (auto* b : botoes_->findChildren<QToolButton*>())
        if (b->property("codigo").toInt() == codigo) return b;
    return nullptr;
}

void TfseleComplementos::AlternaComplemento(int codigo) {
    ExecutaComGuarda([this, codigo] {
        // An unknown code changes nothing.
        if (!tabComplementos.Locate("codigo", TDbValue(codigo))) return;
        // Any value other than "S" counts as unmarked, so the click marks it.
        const bool marcar = tabComplementos.FieldByName("marcado").AsString() != "S";
        const Currency valor = tabComplementos.FieldByName("valor").AsCurrency();
        tabComplementos.Edit();
        tabComplementos.FieldByName("marcado").SetString(marcar ? "S" : "N");
        tabComplementos.Post();
        // Keeps a running sum instead of re-adding the table: marking and then unmarking a 2.50
        // complement adds and then subtracts 2.50.
        vValorComp += marcar ? valor : -valor;
        if (QToolButton* b = BotaoDoComplemento(codigo)) b->setIcon(Glifo(*this, marcar));
        CalculaTotalComplementos();
    });
}

void TfseleComplementos::edtQuantChange() {
    if (ModoValor()) return;
    try {
        // Text that TextoParaValor cannot read raises EConvertError.
        vquant = TextoParaValor(edtQuant->text().toStdString());
    } catch (const EConvertError&) {
        vquant = 0;  // a half-typed number counts as nothing until it reads
    }
    CalculaTotalComplementos();
}

// Quantity mode: total = (unit + complements) x quantity. Value mode: the
// amount is the total and the quantity is amount / (unit + complements),
// to three places, as the line will store it.
void TfseleComplementos::CalculaTotalComplementos() {
    // Example: vUnit 10 and complements 2.50 give 12.50; value mode with vValor 25 yields quantity
    // 2.000, and quantity mode with 2 yields a total of 25.
    const double unitario = vUnit + vValorComp.ToDouble();
    if (ModoValor()) {
        vTotal = vValor;
        // With no positive unit price the quantity is 0; btnConfirmarClick refuses that case.
        vquant = unitario > 0 ? Arredonda(3, vValor / unitario) : 0;
        edtQuant->setText(QString::fromStdString(FormataNumero(vquant, 3)));
    } else {
        vTotal = unitario * vquant;
        // While the user is typing in the box, it is not rewritten, so the reformatted number does
        // not replace their input.
        if (!edtQuant->hasFocus()) edtQuant->setText(QString::fromStdString(FormataNumero(vquant, 3)));
    }
    lblComplementos->setText(QString::fromStdString(FormatBR::Moeda(vValorComp)));
    lblTotal->setText(QString::fromStdString(FormatBR::Moeda(Currency::FromDouble(vTotal))));
}

std::string TfseleComplementos::Observacao() {
    // The note is the typed text followed by each marked description in parentheses, in table
    // order: "sem gelo" with "Bacon" and "Queijo" marked gives "sem gelo (Bacon) (Queijo)".
    std::string obs = Aparado(edtObs->text());
    for (int k = 0; k < tabComplementos.RecordCount(); ++k) {
        tabComplementos.SetRecNo(k + 1);
        if (tabComplementos.FieldByName("marcado").AsString() == "S")
            obs += " (" + Aparado(QString::fromStdString(tabComplementos.FieldByName("descricao").AsString())) + ")";
    }
    // The whole note, typed text included, is cut to 255 with utf8::Left.
    return utf8::Left(obs, 255);
}

void TfseleComplementos::btnConfirmarClick() {
    try {
        // Value mode divides by this price, so a non-positive price is refused.
        if (ModoValor() && vUnit + vValorComp.ToDouble() <= 0)
            throw Exception("produto sem preço lançado por valor");
        // Acrescimo receives vValorComp, the per-unit sum of the marked complements.
        resultado_ = TItemComplementado{vcodprod, vCupom, vUnit, vquant, vValorComp, Observacao()};
    } catch (const Exception&) {
        // On error the dialog stays open and resultado_ keeps its previous state.
        Mensagem(1, "Erro ao gravar produto!");
        return;
    }
    close();
}

void TfseleComplementos::btnCancelarClick() { close(); }

void TfseleComplementos::FormClose() { tabComplementos.Close(); }
