#include "backoffice/cadastros/uAjusteEstoque.h"

#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/ui/Dialogs.h"
#include "pos/core/funcoes.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/udm.h"

void GravaAjusteEstoque(TDM& dm, int produto, double quantidade, Currency custo, TDateTime data) {
    try {
        TDbQuery& q = dm.qmuda;
        q.Close();
        q.SetSQL("insert into entrada (data, produto, quant, punit, nota, fornecedor) "
                 "values (:data, :produto, :quant, :punit, 'AJUSTE', 0)");
        q.ParamByName("data").SetDate(data);
        q.ParamByName("produto").SetInteger(produto);
        q.ParamByName("quant").SetDouble(quantidade);
        q.ParamByName("punit").SetCurrency(custo);
        q.ExecSQL();
        dm.transacao.CommitRetaining();
    } catch (const std::exception&) {
        dm.transacao.RollbackRetaining();
        throw;
    }
}

void AjustaEstoque(TDM& dm, TDateTime hoje) {
    std::string texto;
    if (!Dialogs().InputText("Quantidade", "Informe a Qtde: ", false, texto)) return;
    double quantidade = 0;
    try {
        quantidade = FormatBR::ParaNumero(texto, CasasQuantidade);
    } catch (const Exception&) {
        quantidade = 0;
    }
    // Zero moves nothing: refused like any other text that is no quantity.
    if (quantidade == 0) {
        Mensagem(2, "Informe uma quantidade válida!");
        return;
    }
    TDbDataSet& produtos = dm.qProdutos;
    try {
        GravaAjusteEstoque(dm, produtos.FieldByName("CODIGO").AsInteger(), quantidade,
                           produtos.FieldByName("CUSTO").AsCurrency(), hoje);
    } catch (const Exception&) {
        Mensagem(1, "Erro ao gravar entradas!");
        return;
    }
    produtos.Refresh();
    Dialogs().ShowMessage("Ajuste processado com sucesso!");
}
