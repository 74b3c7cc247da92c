// Datasets of the back office's reports and of the fiscal code tables.
#include "pos/core/udm.h"

namespace {

// An integer column as text, padded with zeros on the left.
std::string Zeros(const std::string& coluna, int largura) {
    // Builds SQL text, not a value: Zeros("n.serie", 3) yields lpad(n.serie, 3, '0'), so series 1
    // reads 001. The column text goes into the statement unchanged, so it must be a valid SQL
    // expression.
    return "lpad(" + coluna + ", " + std::to_string(largura) + ", '0')";
}

// The NFC-e list of a period with the coded columns spelled out.
const std::string SqlNFCe =
    "select n.codigo, n.modelo, n.pedido, n.operacao, n.id, " +
    Zeros("extract(day from n.data)", 2) + " || '/' || " + Zeros("extract(month from n.data)", 2) + " || '/' || " +
    Zeros("extract(year from n.data)", 4) + " || '-' || " + Zeros("extract(hour from n.hora)", 2) + " || ':' || " +
    Zeros("extract(minute from n.hora)", 2) + " as emissao, " +
    Zeros("n.numero", 9) + " || '-' || " + Zeros("n.serie", 3) + " as numeroserie, " +
    Zeros("n.lote", 9) + " as lote, "
    "case when n.indpag = 0 then 'A VISTA' else 'A PRAZO' end as pagamento, "
    "case when n.tiponota = 1 then 'SAIDA' else 'ENTRADA' end as tiponota, "
    "case n.tipoemissao when 0 then 'NORMAL' when 1 then 'CONTINGÊNCIA' when 2 then 'SCAN' when 3 then 'DPEC' "
    "when 4 then 'FSDA' when 5 then 'SVCAN' when 6 then 'SVCRS' when 7 then 'SVCSP' else 'OFF-LINE' end "
    "as tipoemissao, "
    "case when n.ambiente = 1 then 'PRODUÇÃO' else 'HOMOLOGAÇÃO' end as ambiente, "
    "n.cpf, n.nome, n.chave, n.protocolo, n.recibo, n.pdf, n.xml, n.status, n.total, n.descperc, n.desconto, "
    "n.apagar, n.pago, n.troco, n.servico, n.couvert, n.icmsvprod, n.icmsvdesc, n.icmsvnf, n.icmstotnac "
    "from nfce n where n.data >= :dtini and n.data <= :dtfim order by n.data, n.numero";

} // namespace

// Each report statement filters on a closed date range through named parameters that the caller
// sets before opening: :dataini/:datafim here, :vdataini/:vdatafim with :vprodcod for the product
// sheet, and :dtini/:dtfim for the NFC-e list.
void TDM::LigaRelatorios() {
    // The joins with waiter and product are inner joins, so a loss whose waiter or product code
    // has no row is left out of the report.
    qconsPerdas.SetSQL(
        "select p.data as DATA, p.hora as HORA, g.nome as GARCON, pd.codigo as CODPROD, pd.nome as PRODUTO, "
        "p.punitario as PUNITARIO, p.quantidade as QUANTIDADE, p.ptotal as PTOTAL, p.caixa as CAIXA "
        "from perdas p, garcon g, produtos pd where p.garcon = g.codigo and p.produto = pd.codigo "
        "and p.data >= :dataini and p.data <= :datafim order by p.data, p.hora");
    // A cancellation appears only when its product, client and waiter rows all exist; rows are
    // ordered by date, then by waiter name.
    qconsCancelamentos.SetSQL(
        "select pd.data as DATA, pd.hora as HORA, pd.cliente as CODCLI, c.nome as CLIENTE, pd.garcon as CODGARCON, "
        "g.nome as GARCON, pd.produto as CODPROD, p.nome as PRODUTO, pd.quantidade as QUANTIDADE, "
        "pd.punitario as PUNITARIO, pd.ptotal as PTOTAL, pd.datacanc as DATACANC, pd.horacanc as HORACANC, "
        "pd.responsavel as RESPONSAVEL, pd.caixa as CAIXA "
        "from pedidoscanc pd, produtos p, clientes c, garcon g where pd.produto = p.codigo "
        "and pd.cliente = c.codigo and pd.garcon = g.codigo and pd.data >= :dataini and pd.data <= :datafim "
        "order by pd.data, g.nome");
    // Quantities are summed per product over the items in the range, largest total first; a
    // product with no item in the range does not appear.
    qconsMaisVendidos.SetSQL(
        "select p.codigo as CODIGO, p.nome as PRODUTO, sum(i.quantidade) as QUANTIDADE "
        "from produtos p, itenspedido i where p.codigo = i.produto and i.data >= :dataini and i.data <= :datafim "
        "group by p.codigo, p.nome order by sum(i.quantidade) desc");
    // The stored procedure takes the two dates in order and its result set is read whole.
    qconsComGarcon.SetSQL("select * from relcaixagarconper(:dataini,:datafim)");
    // Rows of the same day come in operation order.
    qFichaProd.SetSQL("select * from fichaproduto(:vdataini,:vdatafim,:vprodcod) order by data, operacao");
    // In SqlNFCe, the date and time pieces are padded and joined, so day 5 at hour 9 read 05 and
    // 09. Any emission type above 7 shows OFF-LINE, any indpag other than 0 shows A PRAZO, and any
    // ambiente other than 1 shows HOMOLOGAÇÃO. SqlNFCe is built while this file's statics are
    // initialised, so LigaRelatorios must not run from another file's static initialiser.
    qconsNFCe.SetSQL(SqlNFCe);
}

// Most of the fiscal tables are read whole and ordered by code; NCM, CEST and units keep the
// database's order.
void TDM::LigaTabelasFiscais() {
    qNCM.SetSQL("select * from NCM");
    // NCM has no primary key; the import only appends rows.
    qNCM.KeyFields = "CODIGO;EX";
    qCEST.SetSQL("select * from CEST");
    qCFOP.SetSQL("select * from CFOP order by cfop");
    qProdOrig.SetSQL("select * from prod_orig order by codigo");
    qCSTICMS.SetSQL("select * from cst_icms order by codigo");
    qCSOSN.SetSQL("select * from cst_csosn order by codigo");
    qCSTPISCOFINS.SetSQL("select * from cst_piscofins order by codigo");
    qCSTIPI.SetSQL("select * from cst_IPI order by codigo");
    qFpagNFCE.SetSQL("select * from fpag_nfce order by codigo");
    qUnidades.SetSQL("select * from unidades");
    // The inner join leaves out any city whose state id has no row in estados.
    qPesqCidades.SetSQL("select c.nome, c.ibge, e.uf from cidades c inner join estados e on (c.estado = e.id) "
                        "order by c.nome");
}
