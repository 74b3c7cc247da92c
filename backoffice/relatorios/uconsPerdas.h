#pragma once
// The losses of a period ("Perdas"), by date and time, and their list.
#include "backoffice/relatorios/uConsPeriodo.h"

class TfconsPerdas : public TfConsPeriodo {
    Q_OBJECT
public:
    TfconsPerdas(TDM& dm, Tdmrel& rel, QWidget* parent = nullptr);
};
