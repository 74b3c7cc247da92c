#pragma once
// The cancelled items of a period ("Cancelamentos"), by date and waiter, and their list.
#include "backoffice/relatorios/uConsPeriodo.h"

class TfconsCancelamentos : public TfConsPeriodo {
    Q_OBJECT
public:
    TfconsCancelamentos(TDM& dm, Tdmrel& rel, QWidget* parent = nullptr);
};
