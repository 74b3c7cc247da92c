#pragma once
// The products' own search: by code, name or barcode, with or without the
// inactive products ("Incluir Inativos na Pesquisa"), or only the inactive
// ones ("Só &Inativos", whatever the check box says); ordered by name. The
// typed text is bound as :valor.
#include <string>

#include "platform/db/DbValue.h"

struct TPesquisaProdutos {
    std::string SQL;
    TDbValue Valor;
};

enum { ProdutosPorCodigo, ProdutosPorNome, ProdutosPorBarras, ProdutosSoInativos };

// `maiusculas`: the box's text in capitals.
TPesquisaProdutos PesquisaProdutos(int opcao, bool incluirInativos, const std::string& maiusculas);
