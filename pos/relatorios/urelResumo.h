#pragma once
// The client summary relResumoCli (A4): every order of one client in one
// register (qResCli of the report module, opened by the caller) with its
// items, and the totals of all of them.
#include "platform/report/Report.h"
#include "pos/relatorios/uRelFonte.h"
#include "pos/relatorios/udmrel.h"

class TfrelResumo {
public:
    explicit TfrelResumo(Tdmrel& rel);
    TfrelResumo(const TfrelResumo&) = delete;
    TfrelResumo& operator=(const TfrelResumo&) = delete;

    TReport relResumoCli;

private:
    TRelFonte fResCli_, fResCliItens_;
};
