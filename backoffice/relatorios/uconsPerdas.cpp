/*
 * Sets up the losses screen on the shared period screen: its query, nine columns with price and
 * total at 2 decimals and quantity at 3, and the losses report with its period label.
 */
#include "backoffice/relatorios/uconsPerdas.h"

#include "pos/core/udm.h"
#include "pos/relatorios/urel.h"

TfconsPerdas::TfconsPerdas(TDM& dm, Tdmrel& rel, QWidget* parent)
    : TfConsPeriodo(dm, rel, "Perdas", "fconsPerdas", dm.qconsPerdas,
                    {{"DATA", "Data", -1, 11},
                     {"HORA", "Hora"},
                     {"GARCON", "Garçon", -1, 20},
                     {"CODPROD", "Cód.Produto"},
                     {"PRODUTO", "Produto", -1, 30},
                     {"CAIXA", "Caixa"},
                     {"PUNITARIO", "P.Unit.", 2},
                     {"QUANTIDADE", "Qtde", 3},
                     {"PTOTAL", "Total", 2}},
                    &Tfrel::relPerdas, &Tfrel::lblPeriodoPerdas, parent) {}
