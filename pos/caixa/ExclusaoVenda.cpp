#include "pos/caixa/ExclusaoVenda.h"

#include "platform/Exception.h"
#include "platform/db/DbQuery.h"
#include "pos/core/funcoesBanco.h"

namespace {

std::string Venda(int pedido) { return "A venda nº " + std::to_string(pedido); }

} // namespace

TExclusaoVenda::TExclusaoVenda(TDbConnection& banco, TDbTransaction& transacao, TDbValue usuario, int terminal)
    : banco_(banco), transacao_(transacao), usuario_(std::move(usuario)), terminal_(terminal) {}

std::string TExclusaoVenda::Impedimento(int pedido) {
    if (const auto motivo = VendaAusente(banco_, transacao_, pedido)) return *motivo + " Nada foi excluído.";
    return NFCeQueImpede(pedido, false);
}

void TExclusaoVenda::Exclui(int pedido) {
    try {
        TomaVenda(banco_, transacao_, pedido, "Nada foi excluído.");
    } catch (const EPedidoEmUso& e) {
        throw Exception(e.Mensagem("da venda nº " + std::to_string(pedido), "nada foi excluído."));
    }
    // The order's register is marked in this unit: a closing on another
    // terminal waits for the deletion, and one already done refuses it.
    TDbQuery caixa(banco_, &transacao_);
    caixa.SetSQL("select caixa from pedido where codigo = :pedido");
    caixa.ParamByName("pedido").SetInteger(pedido);
    caixa.Open();
    TDbQuery confere(banco_, &transacao_);
    confere.SetSQL("execute procedure confere_caixa_aberto(:caixa)");
    confere.ParamByName("caixa") = caixa.FieldByName("CAIXA").Value();
    caixa.Close();
    try {
        confere.ExecSQL();
    } catch (const std::exception& e) {
        if (RecusaCaixaFechado(e)) throw Exception("Caixa já fechado!");
        throw;
    }
    if (const std::string nfce = NFCeQueImpede(pedido, true); !nfce.empty()) throw Exception(nfce);
    // The sale is recorded as it is now, then its lines, its payments, what
    // was queued to print for it and the order go together: the register's
    // receipts lose what the sale brought in, and its closing tells it.
    TDbQuery registra(banco_, &transacao_);
    registra.SetSQL("execute procedure registra_venda_excluida(:pedido, :usuario, :terminal)");
    registra.ParamByName("pedido").SetInteger(pedido);
    registra.ParamByName("usuario") = usuario_;
    registra.ParamByName("terminal").SetInteger(terminal_);
    registra.ExecSQL();
    Executa("delete from prefechamento where tipo = 2 and pedido = :pedido", pedido);
    Executa("delete from itenspedido where pedido = :pedido", pedido);
    Executa("delete from pagcaixa where pedido = :pedido", pedido);
    Executa("delete from pedido where codigo = :pedido", pedido);
}

// An authorised document must be cancelled first, and one not yet settled
// (being sent, or waiting for a send with its number kept) may still be
// authorised.
std::string TExclusaoVenda::NFCeQueImpede(int pedido, bool trava) {
    TDbQuery q(banco_, &transacao_);
    q.SetSQL(std::string("select numero, status from nfce where pedido = :pedido") + (trava ? " with lock" : ""));
    q.ParamByName("pedido").SetInteger(pedido);
    std::string pendente;
    for (q.Open(); !q.Eof(); q.Next()) {
        const std::string status = q.FieldByName("STATUS").AsString();
        const std::string nfce = "a NFC-e nº " + q.FieldByName("NUMERO").AsString();
        if (status == "A")
            return Venda(pedido) + " tem " + nfce +
                   " autorizada. Cancele a NFC-e na tela de NFCe antes de excluir a venda.";
        if (status == "R" || status == "O")
            pendente = Venda(pedido) + " tem " + nfce +
                       " ainda não resolvida (aguardando envio ou resposta da SEFAZ). Resolva-a na tela de NFCe "
                       "antes de excluir a venda.";
    }
    return pendente;
}

void TExclusaoVenda::Executa(const std::string& sql, int pedido) {
    TDbQuery q(banco_, &transacao_);
    q.SetSQL(sql);
    q.ParamByName("pedido").SetInteger(pedido);
    q.ExecSQL();
}
