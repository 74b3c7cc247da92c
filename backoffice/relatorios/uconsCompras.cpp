/*
 * Builds the purchase suggestion screen. A radio group picks one of four rules, SqlOpcao turns the
 * rule into a full SELECT, and "Localizar" runs it into qconsCompras, which the grid and the count
 * panel display. "Imprimir" works only on an open query and labels the print with the rule of the
 * last search. Closing the screen or destroying it closes the query.
 */
#include "backoffice/relatorios/uconsCompras.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "backoffice/relatorios/uTelaRelatorio.h"
#include "pos/comum/uGradeDados.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"
#include "pos/relatorios/urel.h"

using namespace TelaRelatorio;

namespace {

// These are the columns every rule shares. The text ends in a comma because SqlOpcao appends the
// two computed columns after it.
const char* const SqlColunas =
    "SELECT PRODUTOS.CODIGO AS CODPROD, PRODUTOS.BARRAS AS CODBARRAS, PRODUTOS.NOME AS PRODUTO, PRODUTOS.CUSTO AS "
    "CUSTO, PRODUTOS.MINIMO AS MINIMO, PRODUTOS.IDEAL AS IDEAL, PRODUTOS.MAXIMO AS MAXIMO, PRODUTOS.ESTOQUE AS "
    "ESTOQUE, GRUPOS.NOME AS GRUPO, FORNECEDORES.NOME AS FORNECEDOR, FORNECEDORES.CPFCNPG AS CNPJ, "
    "FORNECEDORES.ENDERECO AS ENDERECO, FORNECEDORES.TELEFONE AS TELEFONE, FORNECEDORES.EMAIL AS EMAIL, "
    "FORNECEDORES.CONTATO AS CONTATO, FORNECEDORES.CARGO AS CARGO, FORNECEDORES.TELCONTATO AS TELCONTATO, "
    "FORNECEDORES.EMAILCONTATO AS EMAILCONTATO, ";
// The text ends in WHERE, and the rule's stock condition completes the statement.
const char* const SqlOrigem =
    " FROM PRODUTOS LEFT OUTER JOIN GRUPOS ON PRODUTOS.GRUPO = GRUPOS.CODIGO LEFT OUTER JOIN FORNECEDORES ON "
    "PRODUTOS.FORNECEDOR = FORNECEDORES.CODIGO WHERE ";

// Both members are column names of PRODUTOS, pasted into the SQL after "PRODUTOS.".
struct TRegra {
    const char* limite;  // listed while ESTOQUE is below it
    const char* alvo;    // bought up to it
};
// The entries follow the same order as Opcoes and the radio ids, so one index selects both a label
// and its rule.
constexpr TRegra Regras[4] = {
    {"MINIMO", "IDEAL"}, {"MINIMO", "MAXIMO"}, {"IDEAL", "IDEAL"}, {"IDEAL", "MAXIMO"}};

} // namespace

const char* const TfconsCompras::Opcoes[4] = {"Abaixo do Mínimo até o Ideal", "Abaixo do Mínimo até o Máximo",
                                              "Abaixo do Ideal até o Ideal", "Abaixo do Ideal até o Máximo"};

// Example for rule 1 with stock 2, minimum 5, maximum 12 and cost 3: the row is listed because 2 <
// 5, QTDCOMPRA is 12 - 2 = 10, and AGASTAR is 3 * 10 = 30.
std::string TfconsCompras::SqlOpcao(int opcao) {
    const TRegra& r = Regras[opcao];
    const std::string compra = std::string("(PRODUTOS.") + r.alvo + " - PRODUTOS.ESTOQUE)";
    return SqlColunas + compra + " AS QTDCOMPRA, (PRODUTOS.CUSTO * " + compra + ") AS AGASTAR" + SqlOrigem +
           "(PRODUTOS.ESTOQUE < PRODUTOS." + r.limite + ")";
}

TfconsCompras::TfconsCompras(TDM& dm, Tdmrel& rel, QWidget* parent)
    : TFormulario<QDialog>(parent), Visualiza([this](TReport& r) { r.Visualizar(this); }), dm_(dm), rel_(rel) {
    setWindowTitle(QString::fromUtf8("Sugestão de Compras"));
    setObjectName("fconsCompras");
    auto* tudo = new QVBoxLayout(this);
    BarraDeTitulo(*this, "Sugestão de Compras", *tudo);

    auto* grupo = new QGroupBox(QString::fromUtf8(" Selecione a Opção de Filtragem "));
    auto* opcoes = new QHBoxLayout(grupo);
    rgOpcao = new QButtonGroup(this);
    // Each button's id is its index into Opcoes and Regras, which is what checkedId() later
    // returns.
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(Opcoes[i]));
        r->setObjectName(QString("rgOpcao%1").arg(i));
        rgOpcao->addButton(r, i);
        opcoes->addWidget(r);
    }
    // The group is exclusive and one option is checked from the start, so checkedId() always
    // yields a valid index 0..3.
    rgOpcao->button(0)->setChecked(true);
    btnLocalizar = Botao("Localizar", "btnLocalizar", this, [this] { ExecutaComGuarda([this] { btnLocalizarClick(); }); });
    btnImprimir = Botao("Imprimir", "btnImprimir", this, [this] { ExecutaComGuarda([this] { btnImprimirClick(); }); });
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(grupo, 1);
    botoes->addWidget(btnLocalizar);
    botoes->addWidget(btnImprimir);
    tudo->addLayout(botoes);

    // The field names must match the aliases the statement produces, including QTDCOMPRA and
    // AGASTAR.
    grid = new TGradeDados(dm_.qconsCompras, {{"CODPROD", "Cód.Prod"},
                                              {"CODBARRAS", "Cód.Barras", -1, 13},
                                              {"PRODUTO", "Produto", -1, 30},
                                              {"GRUPO", "Grupo", -1, 15},
                                              {"FORNECEDOR", "Fornecedor", -1, 25},
                                              {"CNPJ", "CNPJ", -1, 18},
                                              {"ENDERECO", "Endereço", -1, 25},
                                              {"TELEFONE", "Telefone", -1, 14},
                                              {"EMAIL", "Email", -1, 20},
                                              {"CONTATO", "Contato", -1, 15},
                                              {"CARGO", "Cargo"},
                                              {"TELCONTATO", "Te.Contato", -1, 14},
                                              {"EMAILCONTATO", "Email Contato", -1, 20},
                                              {"CUSTO", "Custo", 2},
                                              {"MINIMO", "Mínimo", 3},
                                              {"IDEAL", "Ideal", 3},
                                              {"MAXIMO", "Máximo", 3},
                                              {"ESTOQUE", "Estoque", 3},
                                              {"QTDCOMPRA", "Qtde Compra", 3},
                                              {"AGASTAR", "À Gastar", 2}});
    grid->setObjectName("grid");
    tudo->addWidget(grid, 1);
    pnlTotal = PainelContagem();
    tudo->addWidget(pnlTotal);
    resize(1300, 600);
}

// The query belongs to the shared data module, so it is closed here rather than left open after
// the screen goes away.
TfconsCompras::~TfconsCompras() { dm_.qconsCompras.Close(); }

void TfconsCompras::FormClose() {
    dm_.qconsCompras.Close();
    // The grid is redrawn after the query closes, so it shows the emptied query.
    grid->Mostra();
}

void TfconsCompras::btnLocalizarClick() {
    TDbDataSet& q = dm_.qconsCompras;
    q.Close();
    // The rule is saved at search time, so a later print names the rule the list came from even if
    // another radio button is checked afterwards.
    opcaoPesquisada_ = rgOpcao->checkedId();
    q.SetSQL(SqlOpcao(opcaoPesquisada_));
    q.Open();
    grid->Mostra();
    MostraContagem(*pnlTotal, q);
}

void TfconsCompras::btnImprimirClick() {
    // Before the first search there is nothing to print.
    if (!dm_.qconsCompras.Active()) return;
    Tfrel rel(rel_);
    // The label is set on this Tfrel before the preview so that the printed report shows the rule.
    rel.lblFiltroCompras = Opcoes[opcaoPesquisada_];
    Visualiza(rel.relCompras);
}
