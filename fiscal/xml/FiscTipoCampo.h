#pragma once
// Field types of the fiscal XML writers and readers.
enum TFiscTipoCampo {
    tcStr, tcInt, tcInt64, tcDat, tcDatHor, tcEsp, tcDe1, tcDe2, tcDe3, tcDe4, tcDe5, tcDe6, tcDe7, tcDe8,
    tcDe10, tcHor, tcDatCFe, tcHorCFe, tcDatVcto, tcDatHorCFe, tcBool, tcStrOrig, tcNumStr, tcDatUSA,
    tcBoolStr, tcDatBol
};

// Decimal places of a decimal type (tcDe1..tcDe10); 0 for any other type.
constexpr int CasasDecimais(TFiscTipoCampo tipo) {
    switch (tipo) {
    case tcDe1: return 1;
    case tcDe2: return 2;
    case tcDe3: return 3;
    case tcDe4: return 4;
    case tcDe5: return 5;
    case tcDe6: return 6;
    case tcDe7: return 7;
    case tcDe8: return 8;
    case tcDe10: return 10;
    default: return 0;
    }
}
