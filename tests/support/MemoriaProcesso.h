#pragma once
// The resident memory of this process (VmRSS of /proc/self/status), in bytes.
#include <cstddef>

size_t MemoriaResidente();
