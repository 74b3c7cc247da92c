#pragma once
// The sending again of the NFC-e rows written to be sent later, as
// ReenviaNFCe (uEmissaoNFCe.h) sends them.

namespace emissaonfce {

// Sends one row written to be sent later and never sent, unless another
// terminal owns it; what kept it from being authorised is told. True when
// one was tried.
bool EnviaNFCeGuardada();

} // namespace emissaonfce
