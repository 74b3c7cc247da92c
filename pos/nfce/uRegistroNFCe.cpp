/*
 * Writes the NFC-e rows of one order in the shared transaction DM->transacao. It locks the order
 * and refuses it when any NFCE row already names it, then reads the order and its lines and shares
 * the discount over them. Next it takes a row code from GEN_NFCE and a number from ProximaNFCe,
 * inserts the items, the service/couvert item, the payments with the typed card data and the NFCE
 * row, and commits. Any failure on the way rolls the shared transaction back and rethrows.
 * ParaEnviarDepois and AvisandoEspera only set state that Grava reads, so they take effect only
 * when called before it.
 */
#include "pos/nfce/uRegistroNFCe.h"

#include "pos/core/uGravacaoUnica.h"

#include <random>

#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/db/DbTransaction.h"
#include "pos/core/funcoes.h"
#include "pos/core/funcoesBanco.h"
#include "pos/core/udm.h"

namespace {

constexpr const char* SqlPedido = "select * from pedido where codigo = :codigo";
// The NFC-e the order has already, whatever its status.
constexpr const char* SqlNFCeDoPedido =
    "select first 1 numero, status from nfce where pedido = :pedido order by codigo";
constexpr const char* SqlLinhas = "select * from itenspedido where pedido = :pedido order by codigo";
// The left join keeps a payment whose form row is missing, with null form columns, for
// FormaDoPagamento to judge; rows come in the order they were written, which is also the order of
// the card data.
constexpr const char* SqlPagamentosDaNota =
    "select pc.forma, fp.fpag_nfce, fp.tipo, fp.descricao, pc.valor from pagcaixa pc "
    "left join formapagto fp on (pc.forma = fp.codigo) where pc.pedido = :pedido order by pc.rdb$db_key";
// Row codes come from generators: terminals issuing at once never share one.
constexpr const char* SqlInsereItem =
    "insert into nfce_itens values (gen_id(GEN_NFCE_ITENS, 1), :nfce, :nitem, :codprod, :ean, :ncm, :cest, :cfop, "
    ":csosn, :descricao, :und, :qtd, :punit, :ptotal, :vdesc, :icmstottrib)";
constexpr const char* SqlInserePagamento =
    "insert into NFCE_PAGCAIXA (forma, valor, nfce, xpag, tband, caut) values (:forma, :valor, :nfce, :xpag, "
    ":tband, :caut)";
// CRIADO, CONSULTADO and MENSAGEM are the server's.
constexpr const char* SqlInsereNFCe =
    "insert into NFCE (codigo, pedido, operacao, numero, id, serie, lote, modelo, data, hora, dtsaientra, "
    "hsaientra, tiponota, tipoemissao, ambiente, indpag, cpf, nome, chave, protocolo, recibo, status, pdf, xml, "
    "total, descperc, desconto, apagar, pago, troco, servico, couvert, icmsvprod, icmsvdesc, icmsvnf, icmstotnac, "
    "adiada) "
    "values(:codigo, :pedido, :operacao, :numero, :id, :serie, :lote, :modelo, :data, :hora, "
    ":dtsaientra, :hsaientra, :tiponota, :tipoemissao, :ambiente, :indpag, :cpf, :nome, :chave, :protocolo, "
    ":recibo, :status, :pdf, :xml, :total, :descperc, :desconto, :apagar, :pago, :troco, :servico, :couvert, "
    ":icmsvprod, :icmsvdesc, :icmsvnf, :icmstotnac, :adiada)";

// The item that carries the service charge and the couvert together.
const TDadosFiscaisProduto Taxas{"SEM GTIN", "00000000", "", "5102", "102", "TAXA DE SERVICO/COUVERT", "UNID"};

// A status of an NFC-e row as the cashier reads it.
std::string Situacao(const std::string& status) {
    // Any status other than A, C, O and N, including 'R', reads as still waiting.
    if (status == "A") return "autorizada";
    if (status == "C") return "cancelada";
    if (status == "O") return "off-line, aguardando envio";
    if (status == "N") return "rejeitada";
    return "aguardando resposta da SEFAZ";
}

// A new numeric code for every issue, from a generator seeded anew.
int SorteiaId() {
    // Seeded from random_device on each call; the range from 1 to 999999999 keeps the code nonzero
    // and within nine digits.
    std::mt19937 gerador(std::random_device{}());
    return std::uniform_int_distribution<int>(1, 999999999)(gerador);
}


} // namespace

// Both queries run in the shared transaction: qinsere_ serves every insert and the delete, and
// qpedido_ stays on the order's row until GravaNFCe copies its columns.
TRegistroNFCe::TRegistroNFCe(int pedido, std::string cpf, std::string nome, Currency desconto, TCartaoNFCe cartoes)
    : pedido_(pedido),
      cpf_(std::move(cpf)),
      nome_(std::move(nome)),
      desconto_(desconto),
      cartoes_(std::move(cartoes)),
      qpedido_(DM->Banco, &DM->transacao),
      qinsere_(DM->Banco, &DM->transacao) {}

TRegistroNFCe& TRegistroNFCe::ParaEnviarDepois() {
    depois_ = true;
    return *this;
}

// The callback is handed to ProximaNFCe while it draws the number.
TRegistroNFCe& TRegistroNFCe::AvisandoEspera(std::function<void(const std::string&)> aguardando) {
    aguardando_ = std::move(aguardando);
    return *this;
}

// antesDeGravar receives the new row code after the discount is shared and before the number is
// drawn or anything is written; an exception it throws rolls back like any other.
TNFCeGravada TRegistroNFCe::Grava(const std::function<void(int codigo)>& antesDeGravar) {
    try {
        TravaPedido();
        LePedido();
        LeLinhas();
        // A discount the items cannot carry is refused before a number is drawn.
        std::vector<Currency> valores;
        // Values go in line order with the charges' total last, so partes_[i] is line i's discount
        // and, when temTaxas_ holds, partes_.back() is the charges' share.
        for (const TLinha& l : linhas_) valores.push_back(l.Total);
        if (temTaxas_) valores.push_back(taxas_);
        partes_ = RateiaDesconto(desconto_, valores);
        nfce_.Codigo = static_cast<int>(ValorGenerator(DM->Banco, "GEN_NFCE"));
        if (antesDeGravar) antesDeGravar(nfce_.Codigo);
        nfce_.Id = SorteiaId();
        // Drawn and committed on a transaction of its own: the order stays
        // locked by the shared one until the rows are committed.
        TDbTransaction numeracao(DM->Banco);
        nfce_.Numero = ProximaNFCe(numeracao, aguardando_);
        // Runs before any insert under the new code.
        EsqueceAnteriores();
        GravaItens();
        GravaTaxas();
        GravaPagamentos();
        GravaNFCe();
        TGravacaoDe::Registro("A " + NomeDaNFCe(nfce_.Numero.Numero, nfce_.Numero.Serie, pedido_), true,
                              "Nenhuma NFC-e foi emitida para o pedido; emita-a de novo pela consulta do caixa.")
            .Descreve(DM->transacao);
        // Commits the rows, and with them releases the order's lock, in one step, keeping the
        // shared transaction's context for the caller.
        DM->transacao.CommitRetaining();
    } catch (...) {
        // Undoes every insert and the lock taken by TravaPedido; the number, committed on its own
        // transaction, is not undone here.
        DM->transacao.RollbackRetaining();
        throw;
    }
    return nfce_;
}

void TRegistroNFCe::TravaPedido() {
    const std::string venda = "A venda nº " + std::to_string(pedido_);
    try {
        // Only an order in use elsewhere is reworded, into a message naming the sale; any other
        // failure passes on unchanged.
        TomaVenda(DM->Banco, DM->transacao, pedido_, "Nenhuma NFC-e foi emitida.");
    } catch (const EPedidoEmUso& e) {
        throw Exception(e.Mensagem("da venda nº " + std::to_string(pedido_), "nenhuma NFC-e foi emitida."));
    }
    TDbQuery q(DM->Banco, &DM->transacao);
    q.SetSQL(SqlNFCeDoPedido);
    q.ParamByName("pedido").SetInteger(pedido_);
    q.Open();
    // Only the earliest NFCE row is named, with its number and status, so the cashier can find it.
    if (!q.IsEmpty())
        throw Exception(venda + " já tem a NFC-e nº " + q.FieldByName("NUMERO").AsString() + " (" +
                        Situacao(q.FieldByName("STATUS").AsString()) +
                        "): nenhuma outra foi emitida. Acesse a tela de NFCe para ter acesso aos dados.");
}

void TRegistroNFCe::LePedido() {
    qpedido_.SetSQL(SqlPedido);
    qpedido_.ParamByName("codigo").SetInteger(pedido_);
    qpedido_.Open();
    // The order row is read once and kept open, because GravaNFCe copies its totals from this same
    // row.
    const Currency servico = qpedido_.FieldByName("SERVICO").AsCurrency();
    const Currency couvert = qpedido_.FieldByName("COUVERT").AsCurrency();
    // Service 0 and couvert 0 add no item; service 5,00 with couvert 3,00 adds one item of 8,00.
    temTaxas_ = servico > Currency() || couvert > Currency();
    taxas_ = servico + couvert;
}

void TRegistroNFCe::LeLinhas() {
    TDbQuery linhas(DM->Banco, &DM->transacao);
    linhas.SetSQL(SqlLinhas);
    linhas.ParamByName("pedido").SetInteger(pedido_);
    linhas.Open();
    for (linhas.First(); !linhas.Eof(); linhas.Next()) {
        TLinha l;
        l.Produto = linhas.FieldByName("PRODUTO").AsInteger();
        // The quantity is kept as the field's raw value and is written unchanged into QTD.
        l.Quantidade = linhas.FieldByName("QUANTIDADE").Value();
        // The unit price is net of the line's surcharge and discount, as in 10,00 + 1,00 - 0,50 =
        // 10,50; the total is PTOTAL as stored, not recomputed.
        l.Unitario = linhas.FieldByName("PUNITARIO").AsCurrency() + linhas.FieldByName("ACRESCIMO").AsCurrency() -
                     linhas.FieldByName("DESCONTO").AsCurrency();
        l.Total = linhas.FieldByName("PTOTAL").AsCurrency();
        linhas_.push_back(std::move(l));
    }
}

// A code drawn again (a generator set back by a restore) may find keys
// left under it by a row deleted by an older program: they are another
// sale's, and never this row's to ask.
void TRegistroNFCe::EsqueceAnteriores() {
    qinsere_.SetSQL("delete from NFCE_ANTERIORES where nfce = :nfce");
    qinsere_.ParamByName("nfce").SetInteger(nfce_.Codigo);
    qinsere_.ExecSQL();
}

void TRegistroNFCe::GravaItens() {
    for (size_t i = 0; i < linhas_.size(); ++i) {
        const TLinha& l = linhas_[i];
        // Each product's tax estimate is taken on its line total and summed for ICMSTOTNAC; item
        // numbers start at 1 in line order.
        const Currency tributos = ImpostoAproximado(DM->transacao, l.Produto, l.Total);
        GravaItem(static_cast<int>(i) + 1, l.Produto, DadosFiscaisProduto(DM->transacao, l.Produto), l.Quantidade,
                  l.Unitario, l.Total, partes_[i], tributos);
        somaTributos_ += tributos;
    }
}

void TRegistroNFCe::GravaTaxas() {
    if (!temTaxas_) return;
    // Numbered after the last product item, since itens_ counts the items written so far. It has
    // quantity 1, the charges' sum as unit and total, the last discount share and no tax estimate.
    GravaItem(itens_ + 1, 0, Taxas, TDbValue(1), taxas_, taxas_, partes_.back(), Currency());
}

void TRegistroNFCe::GravaItem(int nitem, int produto, const TDadosFiscaisProduto& dados, const TDbValue& qtd,
                              Currency punit, Currency ptotal, Currency vdesc, Currency tributos) {
    // EsqueceAnteriores left a delete in qinsere_, so the first item sets the insert and the later
    // items reuse it.
    if (qinsere_.SQL() != SqlInsereItem) qinsere_.SetSQL(SqlInsereItem);
    qinsere_.ParamByName("nfce").SetInteger(nfce_.Codigo);
    qinsere_.ParamByName("nitem").SetInteger(nitem);
    qinsere_.ParamByName("codprod").SetInteger(produto);
    qinsere_.ParamByName("ean").SetString(dados.Barras);
    qinsere_.ParamByName("ncm").SetString(dados.NCM);
    qinsere_.ParamByName("cest").SetString(dados.CEST);
    qinsere_.ParamByName("cfop").SetString(dados.CFOP);
    qinsere_.ParamByName("csosn").SetString(dados.CSOSN);
    qinsere_.ParamByName("descricao").SetString(dados.Nome);
    qinsere_.ParamByName("und").SetString(dados.Und);
    qinsere_.ParamByName("qtd").SetValue(qtd);
    qinsere_.ParamByName("punit").SetCurrency(punit);
    qinsere_.ParamByName("ptotal").SetCurrency(ptotal);
    qinsere_.ParamByName("vdesc").SetCurrency(vdesc);
    qinsere_.ParamByName("icmstottrib").SetCurrency(tributos);
    qinsere_.ExecSQL();
    ++itens_;
}

void TRegistroNFCe::GravaPagamentos() {
    TDbQuery pagamentos(DM->Banco, &DM->transacao);
    pagamentos.SetSQL(SqlPagamentosDaNota);
    pagamentos.ParamByName("pedido").SetInteger(pedido_);
    pagamentos.Open();
    // Replaces the item insert; every payment row reuses it.
    qinsere_.SetSQL(SqlInserePagamento);
    size_t cartao = 0;
    for (pagamentos.First(); !pagamentos.Eof(); pagamentos.Next()) {
        const auto forma = FormaDoPagamento(pagamentos.FieldByName("FORMA").AsInteger(),
                                            pagamentos.FieldByName("TIPO").AsInteger(),
                                            pagamentos.FieldByName("FPAG_NFCE").AsString(),
                                            pagamentos.FieldByName("DESCRICAO").AsString());
        // A payment with no NFC-e form is skipped and left out of pago_, so it changes neither the
        // paid total nor the change.
        if (!forma) continue;
        const Currency valor = pagamentos.FieldByName("VALOR").AsCurrency();
        pago_ += valor;
        qinsere_.ParamByName("forma").SetString(forma->Codigo);
        qinsere_.ParamByName("valor").SetCurrency(valor);
        qinsere_.ParamByName("nfce").SetInteger(nfce_.Codigo);
        qinsere_.ParamByName("xpag").SetString(forma->Descricao);
        // The card payments take the card data in the order the data dialog
        // lists them (PagamentosCartao).
        TCartaoPagamento dados;
        // Codes 2 and 3 take the next typed card in turn; a card payment beyond the typed list
        // gets a null brand and an empty authorisation.
        if ((forma->Codigo == "2" || forma->Codigo == "3") && cartao < cartoes_.size()) dados = cartoes_[cartao++];
        qinsere_.ParamByName("tband").SetValue(dados.Bandeira ? TDbValue(*dados.Bandeira) : TDbValue());
        qinsere_.ParamByName("caut").SetString(dados.Autorizacao);
        qinsere_.ExecSQL();
    }
}

void TRegistroNFCe::GravaNFCe() {
    qinsere_.SetSQL(SqlInsereNFCe);
    // The row is dated by this terminal's own clock, while the document takes its time from
    // TModeloNFCe::Agora when it is filled.
    const TDateTime agora = Now();
    auto& p = qinsere_;
    p.ParamByName("codigo").SetInteger(nfce_.Codigo);
    p.ParamByName("pedido").SetInteger(pedido_);
    p.ParamByName("operacao").SetString("VENDA");
    p.ParamByName("numero").SetInteger(nfce_.Numero.Numero);
    p.ParamByName("id").SetInteger(nfce_.Id);
    p.ParamByName("serie").SetInteger(nfce_.Numero.Serie);
    p.ParamByName("lote").SetInteger(nfce_.Numero.Lote);
    p.ParamByName("modelo").SetInteger(65);
    p.ParamByName("data").SetDate(agora);
    p.ParamByName("hora").SetTime(agora);
    p.ParamByName("dtsaientra").SetDate(agora);
    p.ParamByName("hsaientra").SetTime(agora);
    p.ParamByName("tiponota").SetInteger(1);
    p.ParamByName("tipoemissao").SetInteger(0);
    p.ParamByName("ambiente").SetInteger(nfce_.Numero.Ambiente);
    p.ParamByName("indpag").SetInteger(0);
    p.ParamByName("cpf").SetString(cpf_);
    p.ParamByName("nome").SetString(nome_);
    for (const char* vazio : {"chave", "protocolo", "recibo", "pdf", "xml"}) p.ParamByName(vazio).SetString("");
    // ParaEnviarDepois gives status 'O' with ADIADA 'S'; otherwise the row is 'R' with 'N',
    // waiting for the send.
    p.ParamByName("status").SetString(depois_ ? "O" : "R");
    p.ParamByName("adiada").SetString(depois_ ? "S" : "N");
    for (const char* coluna : {"total", "descperc", "desconto", "apagar", "servico", "couvert"})
        p.ParamByName(coluna).SetValue(qpedido_.FieldByName(coluna).Value());
    const Currency apagar = qpedido_.FieldByName("APAGAR").AsCurrency();
    const Currency desconto = qpedido_.FieldByName("DESCONTO").AsCurrency();
    p.ParamByName("pago").SetCurrency(pago_);
    // Change is what was paid beyond the amount due: paid 100,00 with APAGAR 90,00 and DESCONTO
    // 5,00 gives 15,00. An underpayment gives a negative value, which the document later sends as
    // zero.
    p.ParamByName("troco").SetCurrency(pago_ - (apagar - desconto));
    // The three ICMS totals are stored as zero; only the approximate taxes are summed.
    for (const char* zero : {"icmsvprod", "icmsvdesc", "icmsvnf"}) p.ParamByName(zero).SetCurrency(Currency());
    p.ParamByName("icmstotnac").SetCurrency(somaTributos_);
    p.ExecSQL();
}
