/*
 * Each use of a pending component raises ENaoImplementado with its name.
 */
#include "pos/core/uComponentePendente.h"

#include "platform/Exception.h"

void TComponentePendente::Usar() const { throw ENaoImplementado(nome_); }
