/*
 * Sets up the cancelled-items screen on the shared period screen, with its query, its fifteen grid
 * columns, and the report and period label that printing fills. In the column entries, the third
 * value is 2 on money columns, 3 on quantities and -1 elsewhere.
 */
#include "backoffice/relatorios/uconsCancelamentos.h"

#include "pos/core/udm.h"
#include "pos/relatorios/urel.h"

TfconsCancelamentos::TfconsCancelamentos(TDM& dm, Tdmrel& rel, QWidget* parent)
    : TfConsPeriodo(dm, rel, "Cancelamentos", "fconsCancelamentos", dm.qconsCancelamentos,
                    {{"DATA", "Data", -1, 11},
                     {"HORA", "Hora"},
                     {"CODCLI", "Cód.Cli"},
                     {"CLIENTE", "Nome do Cliente", -1, 20},
                     {"CODGARCON", "Cód.Garçon"},
                     {"GARCON", "Garçon", -1, 15},
                     {"CODPROD", "Cód.Prod"},
                     {"PRODUTO", "Produto", -1, 25},
                     {"DATACANC", "Data Cancelamento", -1, 16},
                     {"HORACANC", "Hora Canc."},
                     {"RESPONSAVEL", "Responsável", -1, 12},
                     {"CAIXA", "Caixa"},
                     {"QUANTIDADE", "Qtde", 3},
                     {"PUNITARIO", "P.Unit.", 2},
                     {"PTOTAL", "Total", 2}},
                    &Tfrel::relCancelamentos, &Tfrel::lblperiodoCancelamentos, parent) {
    // The window is made wider so that the fifteen columns fit without much scrolling.
    resize(1300, 600);
}
