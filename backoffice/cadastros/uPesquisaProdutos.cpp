#include "backoffice/cadastros/uPesquisaProdutos.h"

#include "backoffice/pesquisas/uPesquisaTabela.h"
#include "pos/core/funcoesBanco.h"

TPesquisaProdutos PesquisaProdutos(int opcao, bool incluirInativos, const std::string& maiusculas) {
    const std::string ativos = incluirInativos ? "" : " and ativo = 'S'";
    const std::string like = " like cast(:valor as varchar(1000))";
    const std::string nome = NomeSemAcentos("nome");
    switch (opcao) {
    case ProdutosPorCodigo:
        return {"select * from produtos where codigo = :valor" + ativos, CodigoPesquisado(maiusculas)};
    case ProdutosPorBarras:
        return {"select * from produtos where upper(barras)" + like + ativos + " order by nome", Contendo(maiusculas)};
    case ProdutosSoInativos:
        return {"select * from produtos where " + nome + like + " and ativo = 'N' order by nome", Contendo(maiusculas)};
    default:
        return {"select * from produtos where " + nome + like + ativos + " order by nome", Contendo(maiusculas)};
    }
}
