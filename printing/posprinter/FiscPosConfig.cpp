/*
 * The setters clamp every value into its range, so out-of-range input is corrected, never
 * rejected.
 */
#include "printing/posprinter/FiscPosConfig.h"

#include <algorithm>

void TFiscConfigQRCode::SetTipo(int v) { FTipo = std::clamp(v, 1, 2); }
void TFiscConfigQRCode::SetLarguraModulo(int v) { FLarguraModulo = std::clamp(v, 1, 16); }
void TFiscConfigQRCode::SetErrorLevel(int v) { FErrorLevel = std::clamp(v, 0, 3); }

