#pragma once
// What every harness shares; each harness program includes this once.
#include <libxml/xmlerror.h>

#include <cstddef>
#include <cstdint>
#include <string>

// libxml2 prints some failures (an input that does not convert from its
// encoding) to standard error whatever the parse options say; silenced, so
// that the runs are not spent writing them.
static void Calar(void*, const char*, ...) {}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    xmlSetGenericErrorFunc(nullptr, Calar);
    return 0;
}

// The bytes libFuzzer hands a harness, as the text a reader gets from outside.
inline std::string TextoFuzz(const std::uint8_t* dados, std::size_t tamanho) {
    return std::string(reinterpret_cast<const char*>(dados), tamanho);
}
