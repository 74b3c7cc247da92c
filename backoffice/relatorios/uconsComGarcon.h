#pragma once
// The waiters' sales and commission over a period ("Comissão dos garçons") and their list.
#include "backoffice/relatorios/uConsPeriodo.h"

class TfconsComGarcon : public TfConsPeriodo {
    Q_OBJECT
public:
    TfconsComGarcon(TDM& dm, Tdmrel& rel, QWidget* parent = nullptr);
};
