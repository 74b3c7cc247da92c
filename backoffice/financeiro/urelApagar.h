#pragma once
// The landscape list of the bills now in the payables screen's list:
// "RELATÓRIO DE CONTAS A PAGAR", the filter line the screen sets and the
// time it was made; one line per bill on alternating shaded bands; the sums of
// value, discount, surcharge and paid under their columns and "Listados #
// Registros".
#include <functional>
#include <string>

#include "platform/DateTime.h"
#include "platform/report/Report.h"
#include "pos/relatorios/uRelFonte.h"

class TrelApagar {
public:
    explicit TrelApagar(TDbRecordSet& dados);
    TrelApagar(const TrelApagar&) = delete;
    TrelApagar& operator=(const TrelApagar&) = delete;

    TReport rel;
    std::string lblFiltro = "Filtro do Relatório";
    std::function<TDateTime()> Agora = Now;

private:
    void Cabecalho();
    void Colunas();
    void Resumo();

    TRelFonte fonte_;
    int linha_ = 0;
};
