#pragma once
// The A4 lists of the back office and the cash consultation. Each title
// band shows the full date, "Página # de #", the title, the company's name
// and CNPJ (settings row, opened while the list prints) and the period or
// filter text the caller sets. The lists read the back office's query
// datasets of TDM (qconsPerdas ..., qProdutos) unless the caller points them
// elsewhere; the others read the report module's queries.
#include <string>

#include "platform/Currency.h"
#include "platform/report/Report.h"
#include "pos/relatorios/uRelFonte.h"
#include "pos/relatorios/udmrel.h"

class Tfrel {
public:
    explicit Tfrel(Tdmrel& rel);
    Tfrel(const Tfrel&) = delete;
    Tfrel& operator=(const Tfrel&) = delete;

    TReport relPerdas, relCancelamentos, relMaisVendidos, relCompras, relComGarcon, relListaProd, relVendasLucro,
        relEstoque;

    // The back office's query datasets (not owned).
    TDbRecordSet* qconsPerdas;
    TDbRecordSet* qconsCancelamentos;
    TDbRecordSet* qconsMaisVendidos;
    TDbRecordSet* qconsCompras;
    TDbRecordSet* qconsComGarcon;
    TDbRecordSet* qProdutos;

    // Period and filter texts set by the caller; the stock report's title.
    std::string lblPeriodoPerdas, lblperiodoCancelamentos, lblPeriodoMaisVendidos, lblFiltroCompras,
        lblPeriodoComGarcon, lblPeriodoListaProd, lblPeriodoVendasLucro;
    std::string lblTituloRelEstoque = "INVENTÁRIO DE ESTOQUE";

    // Sum of LUCRO over the rows of the last relVendasLucro printed.
    Currency vlucro;

private:
    struct TColuna {
        const char* titulo;
        const char* campo;
        double largura;
        TReportFormat formato;
        int alinhamento;
    };

    TReportSection& Lista(TReport& r, const std::string& titulo, const std::string& periodo, TRelFonte& fonte,
                          TDbRecordSet* const* dados, const char* nomeDados);
    void Titulo(TReport& r, std::function<std::string()> titulo, const std::string& periodo);
    static void Colunas(TReportSection& s, TRelFonte& fonte, std::initializer_list<TColuna> colunas);
    void MontaPerdas();
    void MontaCancelamentos();
    void MontaMaisVendidos();
    void MontaCompras();
    void MontaComGarcon();
    void MontaListaProd();
    void MontaVendasLucro();
    void MontaEstoque();

    Tdmrel& rel_;
    TRelFonte fConfig_, fPerdas_, fCancelamentos_, fMaisVendidos_, fCompras_, fComGarcon_, fProdutos_,
        fVendasLucro_, fRelEstoque_, fItRelEstoque_;
    TDbRecordSet* vendasLucro_;
    TDbRecordSet* itRelEstoque_;
};
