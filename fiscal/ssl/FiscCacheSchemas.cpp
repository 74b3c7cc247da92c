/*
 * Compiles XSD files with libxml2 once per path and keeps each result in a process-wide map
 * guarded by a mutex. Parsing is therefore serialized, and a repeated path returns the same
 * compiled schema. Parser messages go to a handler that does nothing, and a failure raises with
 * the last libxml2 error.
 */
#include "fiscal/ssl/FiscCacheSchemas.h"

#include <libxml/xmlerror.h>

#include <map>
#include <mutex>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/ssl/FiscErroLibXml2.h"

namespace {

// Errors are read through xmlGetLastError, never printed.
void Silenciar(void*, xmlErrorPtr) {}

std::mutex travaDoCache;
std::map<std::string, xmlSchemaPtr>& Schemas() {
    static std::map<std::string, xmlSchemaPtr> schemas;
    return schemas;
}

} // namespace

xmlSchemaPtr TCacheSchemas::Obter(const std::string& ArqSchema) {
    std::lock_guard<std::mutex> l(travaDoCache);
    auto it = Schemas().find(ArqSchema);
    // Entries are keyed by the exact path string, so two spellings of the same file compile twice.
    if (it != Schemas().end()) return it->second;
    // Cleared so that the message attached to a failure comes from this parse only.
    xmlResetLastError();
    xmlSchemaParserCtxtPtr ctxt = xmlSchemaNewParserCtxt(ArqSchema.c_str());
    if (!ctxt)
        throw EFiscDFeException(
            ComErroLibXml2("Error: não foi possivel criar um contexto de validação para o Schema"));
    xmlSchemaSetParserStructuredErrors(ctxt, Silenciar, nullptr);
    // The schema files themselves are read by the generic parser: silenced
    // on this thread while they are.
    xmlSetStructuredErrorFunc(nullptr, Silenciar);
    xmlSchemaPtr schema = xmlSchemaParse(ctxt);
    // The handler is restored right after parsing, before any failure is raised.
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlSchemaFreeParserCtxt(ctxt);
    if (!schema) throw EFiscDFeException(ComErroLibXml2("Erro: Schema inválido"));
    // Only a compiled schema is stored; a failed parse leaves no entry, so the next call tries
    // again.
    Schemas().emplace(ArqSchema, schema);
    return schema;
}
