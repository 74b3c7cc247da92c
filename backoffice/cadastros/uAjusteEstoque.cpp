/*
 * Runs a stock adjustment of the current product of dm.qProdutos. Ajusta asks for a quantity,
 * converts it, and passes Grava to gravacao_.Grava as the write. Grava inserts one entrada row and
 * confirms it on the shared transaction. digitado_ keeps the typed text between calls while a
 * write is in doubt.
 */
#include "backoffice/cadastros/uAjusteEstoque.h"

#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/ui/Dialogs.h"
#include "pos/core/funcoes.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/udm.h"

void TAjusteEstoque::Grava(int produto, double quantidade, TDateTime data) {
    TDbQuery& q = dm_.qmuda;
    q.Close();
    q.SetSQL("insert into entrada (data, produto, quant, punit, nota, fornecedor) "
             "values (:data, :produto, :quant, :punit, 'AJUSTE', 0)");
    q.ParamByName("data").SetDate(data);
    q.ParamByName("produto").SetInteger(produto);
    q.ParamByName("quant").SetDouble(quantidade);
    // The unit cost comes from the current row of qProdutos, so that row must still be the product
    // being adjusted when the write runs.
    q.ParamByName("punit").SetCurrency(dm_.qProdutos.FieldByName("CUSTO").AsCurrency());
    q.ExecSQL();
    gravacao_.Confirma(dm_.transacao);
}

void TAjusteEstoque::Ajusta(TDateTime hoje) {
    TDbDataSet& produtos = dm_.qProdutos;
    // An earlier adjustment in doubt and found stored ends this call: nothing is asked, and the
    // list is read again.
    if (gravacao_.JaGravada()) {
        digitado_.clear();
        produtos.Refresh();
        return;
    }
    // Starts from the text of an adjustment whose write was lost, so the user confirms it instead
    // of typing it again.
    std::string texto = digitado_;
    if (!Dialogs().InputText("Quantidade", "Informe a Qtde: ", false, texto)) return;
    double quantidade = 0;
    try {
        // Text that cannot be converted counts as zero, so the one message below covers it.
        quantidade = FormatBR::ParaNumero(texto, CasasQuantidade);
    } catch (const Exception&) {
        quantidade = 0;
    }
    // Zero moves nothing: refused like any other text that is no quantity.
    if (quantidade == 0) {
        Mensagem(2, "Informe uma quantidade válida!");
        return;
    }
    const TGravacaoDe ajuste = TGravacaoDe::Registro("O ajuste de " + FormatBR::Numero(quantidade, CasasQuantidade) + " no estoque de " +
                                 produtos.FieldByName("NOME").AsString(),
                             false, "Clique em \"Ajustar Estoque\" de novo: a quantidade digitada já vem preenchida.");
    try {
        gravacao_.Grava(dm_.transacao, ajuste,
                        [&] { Grava(produtos.FieldByName("CODIGO").AsInteger(), quantidade, hoje); });
    } catch (const EGravacaoPerdida&) {
        // The text is kept for the next call, and the error goes on to the caller.
        digitado_ = texto;
        throw;
    } catch (const Exception&) {
        // Any other failure writes nothing and keeps no text.
        Mensagem(1, "Erro ao gravar entradas!");
        return;
    }
    digitado_.clear();
    produtos.Refresh();
    Dialogs().ShowMessage("Ajuste processado com sucesso!");
}
