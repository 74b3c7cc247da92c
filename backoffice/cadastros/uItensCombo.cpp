#include "backoffice/cadastros/uItensCombo.h"

#include "platform/Exception.h"
#include "pos/core/udm.h"

void TItensCombo::Adiciona(int produto, int item, double quantidade) {
    if (item == produto) throw Exception("Um combo não pode conter a si mesmo: escolha outro produto.");
    TDbQuery& q = dm_.qmuda;
    q.Close();
    q.SetSQL("insert into it_combo(produto,coditem,qtde)values(:prod,:coditem,:quant)");
    q.ParamByName("prod").SetInteger(produto);
    q.ParamByName("coditem").SetInteger(item);
    q.ParamByName("quant").SetDouble(quantidade);
    q.ExecSQL();
    Grava();
}

void TItensCombo::Exclui(const std::string& uuid) {
    TDbQuery& q = dm_.qmuda;
    q.Close();
    q.SetSQL("delete from it_combo where UUID = :uuid");
    q.ParamByName("uuid").SetString(uuid);
    q.ExecSQL();
    Grava();
}

void TItensCombo::Grava() {
    dm_.transacao.CommitRetaining();
    TDbDataSet& itens = dm_.qIt_Combo;
    itens.Close();
    itens.Open();
}
