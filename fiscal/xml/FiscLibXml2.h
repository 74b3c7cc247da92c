#pragma once
// The libxml2 library of the fiscal XML layer: initialised once per process,
// under a lock, before the first document is made.
class FiscLibXml2 {
public:
    // Initialises the library on the first call; later calls do nothing.
    // True when the library is available.
    static bool Inicializar();
    static bool Disponivel();
};
