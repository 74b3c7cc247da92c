/*
 * Declares the POS printer's model, code page, font, alignment, direction, cut and status
 * enumerations, its exception type, and a small bit set over enumeration values. The font and
 * status sets are instances of that bit set, so a printer can report several states at once and a
 * text can carry several font effects together.
 */
#pragma once
// The enumerations and small sets the POS printer and its command sets share.
#include <cstdint>
#include <string>

#include "platform/Exception.h"

class EPosPrinterException : public Exception {
public:
    using Exception::Exception;
};

enum class TFiscPosPrinterModelo {
    ppTexto, ppEscPosEpson, ppEscBematech, ppEscDaruma, ppEscVox, ppEscDiebold, ppEscEpsonP2,
    ppCustomPos, ppEscPosStar, ppEscZJiang, ppEscGPrinter, ppEscDatecs, ppEscSunmi, ppExterno
};
enum class TFiscPosPaginaCodigo { pcNone, pc437, pc850, pc852, pc860, pcUTF8, pc1252 };
enum class TFiscPosTipoFonte {
    ftNormal, ftCondensado, ftExpandido, ftNegrito, ftSublinhado, ftInvertido, ftItalico, ftFonteB, ftAlturaDupla
};
enum class TFiscPosTipoAlinhamento { alEsquerda, alCentro, alDireita };
enum class TFiscPosDirecao { dirEsquerdaParaDireita, dirTopoParaBaixo, dirDireitaParaEsquerda, dirBaixoParaTopo };
enum class TFiscPosTipoCorte { ctTotal, ctParcial };
enum class TFiscPosTipoStatus {
    stErro, stApenasEscrita, stPoucoPapel, stSemPapel, stGavetaAberta, stImprimindo, stOffLine, stTampaAberta,
    stErroLeitura, stSlip, stMICR, stAguardandoSlip, stTOF, stBOF
};

// A set of enumeration values, bit n standing for value n.
template <class E>
class TFiscConjunto {
public:
    constexpr TFiscConjunto() = default;
    // Duplicate values set the same bit once, and an empty list gives an empty set.
    constexpr TFiscConjunto(std::initializer_list<E> valores) {
        for (E v : valores) Incluir(v);
    }
    // Each value's underlying number must be below 32, the width of bits_; the enumerations here
    // have at most 14 values.
    constexpr bool Contem(E v) const { return (bits_ >> int(v)) & 1u; }
    constexpr void Incluir(E v) { bits_ |= 1u << int(v); }
    constexpr void Excluir(E v) { bits_ &= ~(1u << int(v)); }
    // Flips one value: Alternar(ftNegrito) adds bold to a set that lacks it and removes it from
    // one that has it.
    constexpr void Alternar(E v) { bits_ ^= 1u << int(v); }
    // ftNormal is value 0 and owns bit 0, so a set holding only ftNormal is not empty.
    constexpr bool Vazio() const { return bits_ == 0; }
    // Compares the bits only, so sets built in different orders are equal.
    friend constexpr bool operator==(TFiscConjunto, TFiscConjunto) = default;

private:
    std::uint32_t bits_ = 0;
};

using TFiscPosFonte = TFiscConjunto<TFiscPosTipoFonte>;
using TFiscPosPrinterStatus = TFiscConjunto<TFiscPosTipoStatus>;

std::string NomeModelo(TFiscPosPrinterModelo m);       // "ppEscPosEpson"
std::string NomeStatus(TFiscPosTipoStatus s);          // "stSemPapel"
