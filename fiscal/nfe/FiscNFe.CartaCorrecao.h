#pragma once
// The holder of correction letters (event 110110): the caller fills the
// events of CCe, and the component's EnviarCartaCorrecao copies them into
// its event batch and sends it.
#include "fiscal/nfe/FiscNFe.EnvEvento.h"

class TCartaCorrecao {
public:
    TEventoNFe CCe;
};
