/*
 * Chooses the products SELECT and its :valor for a search option.
 */
#include "backoffice/cadastros/uPesquisaProdutos.h"

#include "backoffice/pesquisas/uPesquisaTabela.h"

TPesquisaProdutos PesquisaProdutos(int opcao, bool incluirInativos, const std::string& maiusculas) {
    // With incluirInativos false, ProdutosPorNome gives "select * from produtos where " +
    // TextoContem("nome") + " and ativo = 'S' order by nome".
    const std::string ativos = incluirInativos ? "" : " and ativo = 'S'";
    const std::string nome = TextoContem("nome");
    switch (opcao) {
    case ProdutosPorCodigo:
        return {"select * from produtos where codigo = :valor" + ativos, CodigoPesquisado(maiusculas)};
    case ProdutosPorBarras:
        return {"select * from produtos where " + TextoContem("barras") + ativos + " order by nome", Contendo(maiusculas)};
    // Ignores incluirInativos.
    case ProdutosSoInativos:
        return {"select * from produtos where " + nome + " and ativo = 'N' order by nome", Contendo(maiusculas)};
    // Also reached by ProdutosPorNome and by any unlisted option.
    default:
        return {"select * from produtos where " + nome + ativos + " order by nome", Contendo(maiusculas)};
    }
}
