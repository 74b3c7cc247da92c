#pragma once
// The certificates of the store, as listed for the user to pick one.
#include "fiscal/model/FiscObjectList.h"
#include "fiscal/ssl/FiscDadosCertificado.h"

using TListaCertificados = TFiscObjectList<TDadosCertificado>;
