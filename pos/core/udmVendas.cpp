// Datasets of the sales floor: the open tabs and their lines, the open lines
// written off at closing, the product tiles, the product search and the
// complements of a group.
#include "pos/core/udm.h"

namespace {

// The name of a tab's client (a consumption sheet before a loyalty card of
// the same code), or "CONSUMIDOR" for a tab without a registered client.
std::string NomeDoCliente(const std::string& coluna) {
    return "coalesce((select first 1 c.nome from clientes c where c.codigo = " + coluna +
           " order by c.tipo), 'CONSUMIDOR')";
}

// A decimal column as text with a decimal comma.
std::string ComVirgula(const std::string& coluna) {
    return "replace(cast(" + coluna + " as varchar(20)), '.', ',')";
}

} // namespace

void TDM::LigaVendas() {
    // Refreshing keeps the same tab current.
    qpedidos.SetSQL("select * from pedidos_abertos order by cliente");
    qpedidos.KeyFields = "CLIENTE";

    qitenspedidos.SetSQL(
        "select pt.codigo, pt.data, pt.hora, pt.cliente as codcliente, pt.garcon as codgarcon, "
        "pt.produto as codprod, pt.punitario, pt.quantidade, pt.ptotal, pt.caixa, pt.acabamento as codacaba, " +
        NomeDoCliente("pt.cliente") + " as nomecliente, nome_garcon(pt.garcon) as garcon, "
        "a.descricao as acabamento, pt.mesa, p.nome as produto, " +
        ComVirgula("pt.quantidade") + " || ' x ' || " + ComVirgula("pt.punitario") + " || ' = ' || " +
        ComVirgula("pt.ptotal") + " as linhadetalhe, "
        "(select sum(t.ptotal) from pedidotemp t where t.cliente = pt.cliente) as vglobal, "
        "pt.obs, pt.acrescimo, pt.desconto, pt.lancamento "
        "from pedidotemp pt "
        "left join produtos p on (p.codigo = pt.produto) "
        "left join acabamento a on (a.codigo = pt.acabamento) "
        "where pt.cliente = :cliente order by pt.codigo");
    qitenspedidos.SetMaster(&qpedidos);

    qperdas.SetSQL("select * from pedidotemp order by codigo");

    qProdGrid.SetSQL("select p.codigo, p.barras, p.nome, p.cupom, p.venda, p.grupo, p.foto, "
                     "(select count(c.codigo) from complementos c where c.grupo = p.grupo) as CP, p.alteravalor "
                     "from produtos p where p.ativo = 'S' order by p.cupom");
    qpesqProd.SetSQL("select p.codigo, p.barras, p.cupom, p.nome, g.nome as grupo, p.venda, p.estoque, p.pesado "
                     "from produtos p left join grupos g on (p.grupo = g.codigo) order by p.nome");
    qconsComplementos.SetSQL("select * from complementos where grupo = :codigo and ativo = 'S' order by codigo");
}
