/*
 * Initialises libxml2 once per process and reports whether it is ready.
 */
#include "fiscal/xml/FiscLibXml2.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/xmlversion.h>

#include <mutex>

namespace {
std::once_flag inicializado;
bool disponivel = false;
} // namespace

bool FiscLibXml2::Inicializar() {
    // std::call_once also makes other callers wait until initialisation ends; if the lambda
    // throws, the next call tries again.
    std::call_once(inicializado, [] {
        LIBXML_TEST_VERSION
        xmlInitParser();
        disponivel = true;
    });
    return disponivel;
}

// Asking whether the library is available initialises it too.
bool FiscLibXml2::Disponivel() { return Inicializar(); }
