#pragma once
// The tax authority's schema package the system ships, which the tests
// validate against.
#include <string>

inline const std::string kPastaSchemas = std::string(PDV_SOURCE_DIR) + "/resources/schemas/PL_010_V1.30";
