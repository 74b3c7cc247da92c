/*
 * Sets up the waiters' commission screen on the shared period screen: its query, five columns
 * (sales, rate and commission value with 2 decimals), and its report and period label.
 */
#include "backoffice/relatorios/uconsComGarcon.h"

#include "pos/core/udm.h"
#include "pos/relatorios/urel.h"

TfconsComGarcon::TfconsComGarcon(TDM& dm, Tdmrel& rel, QWidget* parent)
    : TfConsPeriodo(dm, rel, "Comissão dos garçons", "fconsComGarcon", dm.qconsComGarcon,
                    {{"CODGARCON", "Cód.Garcon"},
                     {"GARCON", "Garçon", -1, 30},
                     {"VALOR", "Valor das Vendas", 2},
                     {"COMISSAO", "% Comissão", 2},
                     {"VCOMISSAO", "Valor", 2}},
                    &Tfrel::relComGarcon, &Tfrel::lblPeriodoComGarcon, parent) {}
