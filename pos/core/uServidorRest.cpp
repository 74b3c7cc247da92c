/*
 * Keeps one unowned server pointer; each registration replaces the last.
 */
#include "pos/core/uServidorRest.h"

namespace {
TServidorRest* servidorRegistrado = nullptr;
}

TServidorRest* ServidorRest() { return servidorRegistrado; }

void DefineServidorRest(TServidorRest* servidor) { servidorRegistrado = servidor; }
