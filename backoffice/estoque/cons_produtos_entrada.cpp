/*
 * The product picker of the goods receipt. The constructor builds a search-field combo, a text box
 * holding the opening text, and a grid over the shared data set dm_.qProdutos. FormShow runs
 * Pesquisa once, so the grid already answers that text. Pesquisa rewrites and reopens qProdutos
 * for the field chosen. btnIncluirClick stores the current row's CODIGO in escolhido_ and accepts
 * the dialog. The event filter moves keys between the text box and the grid, so the user can type,
 * browse and pick without the mouse.
 */
#include "backoffice/estoque/cons_produtos_entrada.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "pos/core/uTextoPesquisa.h"
#include "platform/ui/Dialogs.h"
#include "pos/comum/uGradeDados.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {

// These are the keys that browse rows: in the text box they move the focus to the grid, and in the
// grid they are left to it.
bool Navegacao(int tecla) {
    return tecla == Qt::Key_PageUp || tecla == Qt::Key_PageDown || tecla == Qt::Key_Up || tecla == Qt::Key_Down;
}

} // namespace

Tfcons_produtos_entrada::Tfcons_produtos_entrada(TDM& dm, const std::string& texto, QWidget* dono)
    : TFormulario<QDialog>(dono), dm_(dm) {
    setObjectName("fcons_produtos_entrada");
    setWindowTitle("Pesquisa Produtos");
    resize(820, 480);
    auto* layout = new QVBoxLayout(this);
    auto* topo = new QFormLayout;
    cbxCampo = new QComboBox(this);
    cbxCampo->setObjectName("cbxCampo");
    cbxCampo->addItems({"Descrição", "Código", "Barras", "Cupom"});
    topo->addRow("Campo de Pesquisa", cbxCampo);
    edtValor = new QLineEdit(QString::fromStdString(texto), this);
    edtValor->setObjectName("edtValor");
    edtValor->setAccessibleName("Valor da pesquisa");
    edtValor->installEventFilter(this);
    topo->addRow("Valor da pesquisa", edtValor);
    layout->addLayout(topo);
    grdProdutos = new TGradeDados(dm_.qProdutos,
                                  {{"CODIGO", "Código", -1, 8},
                                   {"BARRAS", "Barras", -1, 14},
                                   {"CUPOM", "Cupom", -1, 20},
                                   {"NOME", "Nome", -1, 40},
                                   {"CUSTO", "Custo", 2, 10},
                                   {"ESTOQUE", "Estoque", 3, 10}},
                                  this);
    grdProdutos->setObjectName("grdProdutos");
    grdProdutos->setAccessibleName("Produtos encontrados");
    grdProdutos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdProdutos->installEventFilter(this);
    // A double click picks the row exactly as "Incluir" does.
    connect(grdProdutos, &QAbstractItemView::doubleClicked, this, [this] { btnIncluirClick(); });
    layout->addWidget(grdProdutos, 1);
    btnIncluir = new QPushButton("Incluir", this);
    btnIncluir->setObjectName("btnIncluir");
    // The button is not auto-default, so Enter in the text box searches instead of picking.
    btnIncluir->setAutoDefault(false);
    connect(btnIncluir, &QPushButton::clicked, this, [this] { btnIncluirClick(); });
    layout->addWidget(btnIncluir, 0, Qt::AlignRight);
}

void Tfcons_produtos_entrada::FormShow() { Pesquisa(); }

void Tfcons_produtos_entrada::Pesquisa() {
    ExecutaComGuarda([this] {
        TDbDataSet& q = dm_.qProdutos;
        // TextoPesquisado prepares the typed text before it is used as a code or as a pattern.
        const std::string texto = TextoPesquisado(edtValor->text().toStdString());
        q.Close();
        switch (cbxCampo->currentIndex()) {
        case 1: {
            const int codigo = CodigoPesquisado(texto);
            // A code of 999999 is accepted only when it was typed literally. Otherwise the grid is
            // redrawn over the closed set and an error is shown. The return leaves only the
            // lambda, with qProdutos left closed.
            if (codigo == 999999 && texto != "999999") {
                grdProdutos->Mostra();
                Dialogs().ShowTyped(MessageType::Error, "Verifique o código Informado!");
                edtValor->setFocus();
                return;
            }
            q.SetSQL("select * from produtos where codigo = :valor");
            q.ParamByName("valor").SetInteger(codigo);
            break;
        }
        default: {
            // This is indexed by the combo position. Index 1 ("Código") is always taken by the
            // case above.
            static const char* const colunas[] = {"nome", "nome", "barras", "cupom"};
            q.SetSQL("select * from produtos where " + TextoContem(colunas[cbxCampo->currentIndex()]));
            // The same parameter name is filled with the text wrapped by Contendo, for the
            // condition TextoContem built.
            q.ParamByName("valor").SetString(Contendo(texto));
            break;
        }
        }
        q.Open();
        grdProdutos->Mostra();
        grdProdutos->setFocus();
    });
}

void Tfcons_produtos_entrada::btnIncluirClick() {
    TDbDataSet& q = dm_.qProdutos;
    // Nothing is picked from a closed or empty list, and escolhido_ stays empty.
    if (!q.Active() || q.IsEmpty()) return;
    escolhido_ = q.FieldByName("CODIGO").AsInteger();
    accept();
}

bool Tfcons_produtos_entrada::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
        if (objeto == edtValor) {
            // The comma expression runs the action and then reports the key as handled, so it goes
            // no further.
            if (enter) return Pesquisa(), true;
            if (tecla == Qt::Key_Escape) return close(), true;
            if (Navegacao(tecla)) return grdProdutos->setFocus(), true;
        } else if (objeto == grdProdutos) {
            if (enter) return btnIncluirClick(), true;
            // A printable key typed in the grid is sent on to the text box, so typing always goes
            // on in the search text.
            if (!Navegacao(tecla) && !static_cast<QKeyEvent*>(evento)->text().isEmpty()) {
                edtValor->setFocus();
                QApplication::sendEvent(edtValor, evento);
                return true;
            }
        }
    }
    return TFormulario<QDialog>::eventFilter(objeto, evento);
}
