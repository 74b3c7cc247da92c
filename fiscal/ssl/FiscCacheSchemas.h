#pragma once
// Compiled XSD schemas, one per path, parsed on first use and kept for the
// life of the process. A compiled schema is only read while validating, so
// several validations may share it.
#include <libxml/xmlschemas.h>

#include <string>

class TCacheSchemas {
public:
    // The compiled schema of the file; raises EFiscDFeException with the
    // reason when it cannot be parsed (nothing is kept then).
    static xmlSchemaPtr Obter(const std::string& ArqSchema);
};
