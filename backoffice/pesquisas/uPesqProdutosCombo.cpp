/*
 * Product lookup for combos: it opens empty, and each search lists products with their group name,
 * price and stock. A pick asks for a quantity, accepts it only through QuantidadeCombo, and keeps
 * the current row's code with that quantity as Resultado() before closing. The stock column gets a
 * delegate that paints non-positive stock red.
 */
#include "backoffice/pesquisas/uPesqProdutosCombo.h"

#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/ui/Dialogs.h"
#include "pos/core/funcoes.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {

enum { ProdutoComboPorCodigo, ProdutoComboPorDescricao, ProdutoComboPorGrupo };

// The left join keeps products without a group (GRUPO comes back null); the trailing space lets
// each Localiza append its where clause.
const std::string kSelectProdutos =
    "select  p.codigo, p.barras, p.cupom, p.nome, g.nome as grupo, p.venda, p.estoque, p.pesado from produtos p "
    "left join grupos g on (p.grupo = g.codigo) ";
// Index of ESTOQUE among the grid's columns, counting CODIGO as 0.
constexpr int kColunaEstoque = 5;

// The stock cell of a product with nothing in stock is painted pure red.
class TEstoqueVermelho : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* pintor, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override {
        const QString texto = indice.data().toString();
        bool ok = false;
        // The cell holds pt-BR text: "1.234,500" loses its dots and its comma becomes a point,
        // giving 1234.5. Text that does not convert leaves the cell unpainted; the red fill goes
        // down before the base paint so the text stays on top.
        const double estoque = QString(texto).remove('.').replace(',', '.').toDouble(&ok);
        if (ok && estoque <= 0) pintor->fillRect(opcao.rect, QColor(255, 0, 0));
        QStyledItemDelegate::paint(pintor, opcao, indice);
    }
};

} // namespace

std::optional<double> QuantidadeCombo(const std::string& texto) {
    try {
        const double valor = FormatBR::ParaNumero(texto, CasasQuantidade);
        // Zero and negative values fall through to nothing, as does any text ParaNumero rejects:
        // "0,000" and "abc" both give no quantity.
        if (valor > 0) return valor;
    } catch (const EConvertError&) {
    }
    return std::nullopt;
}

TfPesqProdutosCombo::TfPesqProdutosCombo(QWidget* dono)
    : TfPesquisaTabela(DM->qpesqProd,
                       {.titulo = "Pesquisa Produtos",
                        .opcoes = {"&Código", "&Descrição", "&Grupo"},
                        .opcaoInicial = ProdutoComboPorDescricao,
                        .colunas = {{"CODIGO", "Código", -1, 6},
                                    {"BARRAS", "Cód. Barras", -1, 13},
                                    {"NOME", "Descrição", -1, 40},
                                    {"GRUPO", "Grupo", -1, 15},
                                    {"VENDA", "Venda", 2, 8},
                                    {"ESTOQUE", "Estoque", 3, 8}},
                        .enterNaGradeSeleciona = true,
                        .zeroAoClicar = true},
                       dono) {
    dbgrd1->setItemDelegateForColumn(kColunaEstoque, new TEstoqueVermelho(dbgrd1));
}

void TfPesqProdutosCombo::FormShow() {
    resultado_.reset();
    MostraVazio();
}

void TfPesqProdutosCombo::Localiza(int opcao, const std::string& maiusculas, const std::string&) {
    switch (opcao) {
    case ProdutoComboPorCodigo:
        // A non-numeric box gives 999999 from CodigoPesquisado, so the search finds no row rather
        // than failing.
        Consulta(kSelectProdutos + "where p.codigo = :valor order by p.codigo", CodigoPesquisado(maiusculas));
        break;
    case ProdutoComboPorGrupo:
        Consulta(kSelectProdutos + "where " + TextoContem("g.nome") + " order by p.nome",
                 Contendo(maiusculas));
        break;
    default:
        Consulta(kSelectProdutos + "where " + TextoContem("p.nome") + " order by p.nome",
                 Contendo(maiusculas));
    }
}

void TfPesqProdutosCombo::Seleciona() {
    std::string texto;
    // Cancelling the quantity leaves the lookup open with no result.
    if (!Dialogs().InputText("Informe a quantidade", "Qtde", false, texto)) return;
    const auto quantidade = QuantidadeCombo(texto);
    if (!quantidade) {
        Dialogs().ShowTyped(MessageType::Warning, "Informe uma quantidade válida!");
        return;
    }
    resultado_ = TItemComboEscolhido{Dados().FieldByName("CODIGO").AsInteger(), *quantidade};
    close();
}
