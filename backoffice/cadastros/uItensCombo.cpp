/*
 * Adds and removes combo items in it_combo. Adiciona and Exclui build the message context and the
 * SQL. Grava runs the statement and its commit inside gravacao_.Grava on dm_.transacao, then
 * reopens dm_.qIt_Combo. AnteriorGravado lets a click first ask gravacao_ whether a write left in
 * doubt is already stored.
 */
#include "backoffice/cadastros/uItensCombo.h"

#include "platform/FormatBR.h"
#include "pos/core/funcoesBanco.h"
#include "pos/core/udm.h"

bool TItensCombo::AnteriorGravado() {
    if (!gravacao_.JaGravada()) return false;
    Relista();
    return true;
}

void TItensCombo::Adiciona(int produto, int item, double quantidade) {
    // Checked before any database access; produto 12 with item 12 throws.
    if (item == produto) throw Exception("Um combo não pode conter a si mesmo: escolha outro produto.");
    const std::string nome = BuscaCampo(dm_.Banco, "produtos", "codigo", std::to_string(item), "nome", "I");
    Grava(TGravacaoDe::Registro("O item " + nome + " (" + FormatBR::Numero(quantidade, 3) + ") do combo", false,
                                "Clique em \"Adicionar\" e escolha o item de novo."),
          "insert into it_combo(produto,coditem,qtde)values(:prod,:coditem,:quant)", [&](TDbQuery& q) {
              q.ParamByName("prod").SetInteger(produto);
              q.ParamByName("coditem").SetInteger(item);
              q.ParamByName("quant").SetDouble(quantidade);
          });
}

void TItensCombo::Exclui(const std::string& uuid, const std::string& nome) {
    Grava(TGravacaoDe::Registro("A exclusão do item " + nome + " do combo", true, "Exclua de novo."),
          "delete from it_combo where UUID = :uuid", [&](TDbQuery& q) { q.ParamByName("uuid").SetString(uuid); });
}

void TItensCombo::Grava(const TGravacaoDe& de, const std::string& sql,
                        const std::function<void(TDbQuery&)>& valores) {
    // Confirma runs in the same callback right after ExecSQL, so a statement that throws is not
    // committed.
    gravacao_.Grava(dm_.transacao, de, [&] {
        TDbQuery& q = dm_.qmuda;
        q.Close();
        q.SetSQL(sql);
        valores(q);
        q.ExecSQL();
        gravacao_.Confirma(dm_.transacao);
    });
    // Reached only when gravacao_.Grava returns normally; an exception leaves the list unread.
    Relista();
}

void TItensCombo::Relista() {
    TDbDataSet& itens = dm_.qIt_Combo;
    itens.Close();
    itens.Open();
}
