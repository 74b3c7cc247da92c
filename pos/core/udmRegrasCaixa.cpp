// Datasets of the cash register: supplies and withdrawals with their record
// rules, and the consultation of past registers with its summaries.
#include "platform/DateTime.h"
#include "platform/FormatBR.h"
#include "platform/Exception.h"
#include "pos/core/udm.h"
#include "pos/core/funcoes.h"
#include "pos/core/funcoesBanco.h"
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

// The row's register must be the one open now, read in the shared transaction.
void TDM::ConfereCaixaAberto(TDbRecordSet& r) {
    const auto aberto = CaixaAberto(Banco, transacao);
    if (!aberto || *aberto != r.FieldByName("CAIXA").AsInteger()) throw Exception("Caixa já fechado!");
}

void TDM::LigaCaixa() {
    qSangria.SetSQL("select * from sangria where caixa = :caixa");
    qSangria.OnNewRecord = [this](TDbRecordSet& r) {
        const auto aberto = CaixaAberto(Banco, transacao);
        if (!aberto) throw ECaixaFechado();
        Atribui(r, {{"DATA", TDbValue::DateValue(Date())}, {"HORA", TDbValue::TimeValue(Now())},
                    {"CAIXA", *aberto}, {"FORMA", 1}, {"TIPO", "S"}, {"VALOR", 0}});
        if (tabLogin.Active() && !tabLogin.IsEmpty())
            r.FieldByName("USUARIO").SetValue(tabLogin.FieldByName("CODIGO").Value());
    };
    // Money moves only in the register open now, with an amount above zero
    // and a description; the database refuses the rest too.
    qSangria.BeforePost = [this](TDbRecordSet& r) {
        if (!(r.FieldByName("VALOR").AsCurrency() > Currency(0))) throw Exception("Informe um valor maior que zero!");
        if (RemoveEspacos(r.FieldByName("DESCRICAO").AsString()).empty()) throw Exception("Informe a descrição!");
        ConfereCaixaAberto(r);
        NovoCodigo(r, "sangria", false);
    };
    qSangria.BeforeDelete = [this](TDbRecordSet& r) { ConfereCaixaAberto(r); };
    // Its save is described by the register's screen.
    ConfirmaAoGravar(qSangria, transacao, {nullptr, [](TDbRecordSet& r) {
                                               return TGravacaoDe::Registro(
                                                   std::string("A exclusão da ") +
                                                       (r.FieldByName("TIPO").AsString() == "E" ? "entrada" : "saída") +
                                                       " de " + FormatBR::Moeda(r.FieldByName("VALOR").AsCurrency()) +
                                                       " (" + r.FieldByName("DESCRICAO").AsString() + ")",
                                                   true, "Exclua-a de novo.");
                                           }});

    qConsCaixas.SetSQL("select c.*, (select u.login from usuarios u where u.codigo = c.operador) as nomeoperador "
                       "from caixa c where c.dataabertura between :ini and :fim "
                       "order by c.dataabertura, c.horaabertura");
    Resumo(qResumoGarcon, qConsCaixas, "relcaixagarcon");
    Resumo(qResumoServicos, qConsCaixas, "relservico");
    Resumo(qresumoCouvert, qConsCaixas, "relcouvert");
    Resumo(qResumoPerdas, qConsCaixas, "relcaixaperdas");
    Resumo(qResumoCancelamento, qConsCaixas, "relcaixacanc");
    Resumo(qVendasExcluidas, qConsCaixas, "relcaixaexcluidas");
    qItensExcluidos.SetSQL("select i.produto as codprod, p.nome, i.punitario, i.quantidade, i.ptotal "
                           "from vendaexcluida_itens i left join produtos p on (p.codigo = i.produto) "
                           "where i.venda = :codigo order by i.rdb$db_key");
    qItensExcluidos.SetMaster(&qVendasExcluidas);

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
