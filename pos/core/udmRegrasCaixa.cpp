// Datasets of the cash register: supplies and withdrawals with their record
// rules, and the consultation of past registers with its summaries.
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "pos/core/udm.h"
#include "pos/core/udmRegras.h"

namespace {

using namespace udm;

// A summary of the current register of qConsCaixas: `procedimento` is a
// stored procedure whose one argument is the register.
void Resumo(TDbDataSet& q, TDbDataSet& caixas, const std::string& procedimento) {
    q.SetSQL("select * from " + procedimento + "(:codigo)");
    q.SetMaster(&caixas);
}

} // namespace

void TDM::LigaCaixa() {
    qSangria.SetSQL("select * from sangria where caixa = :caixa");
    qSangria.OnNewRecord = [this](TDbRecordSet& r) {
        if (!NumeroCaixaAberto) throw Exception("O número do caixa aberto não foi informado ao módulo de dados");
        Atribui(r, {{"DATA", TDbValue::DateValue(Date())}, {"HORA", TDbValue::TimeValue(Now())},
                    {"CAIXA", NumeroCaixaAberto()}, {"FORMA", 1}, {"TIPO", "S"}, {"VALOR", 0}});
        if (tabLogin.Active() && !tabLogin.IsEmpty())
            r.FieldByName("USUARIO").SetValue(tabLogin.FieldByName("CODIGO").Value());
    };
    qSangria.BeforePost = [](TDbRecordSet& r) { NovoCodigo(r, "sangria", false); };
    ConfirmaAoGravar(qSangria, transacao);

    qConsCaixas.SetSQL("select * from caixa where dataabertura between :ini and :fim "
                       "order by dataabertura, horaabertura");
    Resumo(qResumoGarcon, qConsCaixas, "relcaixagarcon");
    Resumo(qResumoServicos, qConsCaixas, "relservico");
    Resumo(qresumoCouvert, qConsCaixas, "relcouvert");
    Resumo(qResumoPerdas, qConsCaixas, "relcaixaperdas");
    Resumo(qResumoCancelamento, qConsCaixas, "relcaixacanc");

    // NFCE tells whether the order has no NFC-e, one, or more than one.
    qResumoPedidos.SetSQL(
        "select p.codigo, p.data, p.hora, p.cliente as codcli, "
        "coalesce((select first 1 c.nome from clientes c where c.codigo = p.cliente order by c.tipo), "
        "'CONSUMIDOR') as cliente, "
        "p.pessoas, p.total, p.servico, p.couvert, p.descperc, p.desconto, p.apagar, p.pago, p.troco, "
        "case (select count(*) from nfce n where n.pedido = p.codigo) "
        "when 0 then 'Não' when 1 then 'Sim' else '+1' end as nfce "
        "from pedido p where p.caixa = :codigo order by p.codigo");
    qResumoPedidos.UpdateTableName = "pedido";
    qResumoPedidos.SetMaster(&qConsCaixas);
    qResumoItensPedido.SetSQL("select i.produto as codprod, p.nome, i.punitario, i.quantidade, i.ptotal "
                              "from itenspedido i left join produtos p on (p.codigo = i.produto) "
                              "where i.pedido = :codigo order by i.codigo");
    qResumoItensPedido.SetMaster(&qResumoPedidos);
}
