#pragma once
// The report data module: the queries behind the printed documents (sale
// receipt, pre-closing bill, client summary, cash report, stock report,
// sales and profit) and the two reports it holds itself, the A4 cash
// report relCaixa and the sales-and-profitability report
// frxRelVendasLucro. One instance (dmrel) lives for the run.
#include <string>

#include "platform/db/DbQuery.h"
#include "platform/report/Report.h"
#include "pos/relatorios/uRelFonte.h"
#include "pos/core/udm.h"

class Tdmrel {
public:
    explicit Tdmrel(TDM& dm);
    ~Tdmrel();
    Tdmrel(const Tdmrel&) = delete;
    Tdmrel& operator=(const Tdmrel&) = delete;

    TDM& DMPrincipal() { return dm_; }

    // Sale receipt: opening qpedido (parameter codigo) opens its lines and
    // payments.
    TDbQuery qpedido, qitenspedido, qpagamentos;
    // Pre-closing bill: the open tab (codigo) and its lines.
    TDbQuery qPedidosPreRecibo, qPreRecibo;
    // Client summary: the client's orders in a register (codcaixa, codcli)
    // and each order's items.
    TDbQuery qResCli, qResCliItens;
    // Cash report: the register (codigo) and its summaries; opening qcaixa
    // opens all but qcxAbatimentos, which relCaixa opens while it prints.
    TDbQuery qcaixa, qcxGarcon, qcxServicos, qcxCouvert, qcxProdutos, qcxPerdas, qcxCancelamentos,
        qcxAbatimentos, qcxRecebimentos, qcxTroco, qcxSangria, qcxRecUsuario, qcxFaturamento, qcxExcluidas;
    // Stock report: header (codcaixa) and lines (text set by the caller).
    TDbQuery qRelEstoque, qItRelEstoque;
    // Sales and profit of a period (dataini, datafim) and its payment summary.
    TDbQuery qrelVendasLucro, qrelSumarioVendas;

    TReport relCaixa;
    TReport frxRelVendasLucro;
    // The period text of frxRelVendasLucro, set by the caller.
    std::string vperiodo;

private:
    void LigaConsultas();
    void MontaRelCaixa();
    void MontaRelVendasLucro();

    TDM& dm_;
    TRelFonte fConfig_, fcaixa_, fcxGarcon_, fcxServicos_, fcxCouvert_, fcxProdutos_, fcxPerdas_,
        fcxCancelamentos_, fcxAbatimentos_, fcxRecebimentos_, fcxTroco_, fcxSangria_, fcxRecUsuario_, fcxExcluidas_,
        frelVendasLucro_, frelSumarioVendas_;
};

// The one instance: set while a Tdmrel exists.
extern Tdmrel* dmrel;
