#pragma once
// The certificates of the store, as listed for the user to pick one, and the
// PFX files of the store that did not open, so the user sees they are there.
#include <string>
#include <vector>

#include "fiscal/model/FiscObjectList.h"
#include "fiscal/ssl/FiscDadosCertificado.h"

using TListaCertificados = TFiscObjectList<TDadosCertificado>;

struct TPFXNaoAberto {
    std::string Arquivo;  // full path
    // A PFX whose password is not the one given; otherwise the file is not a
    // PFX that can be used (damaged, or without the private key).
    bool SenhaRecusada = false;
};
