/*
 * Searches products on the TfPesquisa base, using its own query qpesqProd. Prepara runs before
 * each showing and clears the last choice. FormShow empties the grid. Localiza rebuilds the
 * statement for the chosen filter. Seleciona stores code, receipt text and price, then closes.
 * PintaCelula marks stock cells at or below zero.
 */
#include "pos/vendas/uPesqProdutos.h"

#include <QLineEdit>
#include <QShowEvent>
#include <QTableWidget>

#include "pos/comum/uCampoNumerico.h"
#include "pos/core/uTextoPesquisa.h"
#include "pos/core/udm.h"

// Set by start-up code; the destructor resets it when this instance dies.
TfPesqProdutos* fPesqProdutos = nullptr;

namespace {

enum { ProdutoPorCodigo, ProdutoPorDescricao, ProdutoPorGrupo };

// The left join keeps products that have no group; their GRUPO comes back null.
const std::string SqlBase =
    "select  p.codigo, p.barras, p.cupom, p.nome, g.nome as grupo, p.venda, p.estoque, p.pesado from produtos p "
    "left join grupos g on (p.grupo = g.codigo) ";

} // namespace

TfPesqProdutos::TfPesqProdutos(QWidget* parent)
    : TfPesquisa("Pesquisa Produtos", {"&Código", "&Descrição", "&Grupo"}, ProdutoPorDescricao,
                 {{"CODIGO", "Código", -1},
                  {"NOME", "Descrição", -1},
                  {"GRUPO", "Grupo", -1},
                  {"VENDA", "Venda", 2},
                  {"ESTOQUE", "Estoque", 3}},
                 parent),
      qpesqProd(DM->Banco, &DM->transacao) {}

TfPesqProdutos::~TfPesqProdutos() {
    // Clears the global only when it points at this instance, so destroying a second instance
    // leaves it set.
    if (fPesqProdutos == this) fPesqProdutos = nullptr;
}

void TfPesqProdutos::Prepara(const std::string& valor) {
    // Without the reset, a showing closed with no choice would still report the previous product.
    resultado_.reset();
    // An empty value keeps whatever search text the field already had.
    if (!valor.empty()) edtValorPesquisa->setText(QString::fromStdString(valor));
}

void TfPesqProdutos::FormShow() {
    // Only the grid and the total are cleared; qpesqProd keeps its last statement until the next
    // search.
    DBGrid1->setRowCount(0);
    MostraTotal(0);
    edtValorPesquisa->setFocus();
}

void TfPesqProdutos::Localiza(int filtro, const std::string& texto) {
    // The query is closed before its statement changes, because each filter selects a different
    // statement and parameter type.
    qpesqProd.Close();
    switch (filtro) {
    case ProdutoPorCodigo:
        qpesqProd.SetSQL(SqlBase + "where p.codigo = :valor order by p.codigo");
        qpesqProd.ParamByName("valor").SetInteger(LeInteiro(texto));
        break;
    case ProdutoPorGrupo:
        qpesqProd.SetSQL(SqlBase + "where " + TextoContem("g.nome") + " order by p.nome");
        qpesqProd.ParamByName("valor").SetString(Contendo(texto));
        break;
    default:
        qpesqProd.SetSQL(SqlBase + "where " + TextoContem("p.nome") + " order by p.nome");
        qpesqProd.ParamByName("valor").SetString(Contendo(texto));
    }
    qpesqProd.Open();
}

void TfPesqProdutos::Seleciona() {
    resultado_ = TProdutoEscolhido{qpesqProd.FieldByName("CODIGO").AsInteger(), qpesqProd.FieldByName("CUPOM").AsString(),
                                   qpesqProd.FieldByName("VENDA").AsDouble()};
    close();
}

void TfPesqProdutos::PintaCelula(QTableWidgetItem& celula, const std::string& campo, const TDbValue& valor) {
    // Stock 0 or -2 turns the cell red, while 0.5 does not; no other column or cell is touched.
    if (campo == "ESTOQUE" && valor.AsDouble() <= 0) celula.setBackground(Qt::red);
}
