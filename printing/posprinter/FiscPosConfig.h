#pragma once
// The printer's settings objects: QR code, logo, cash drawer, page mode, bar codes.
#include <cstdint>

#include "printing/posprinter/FiscPosTipos.h"

class TFiscConfigQRCode {
public:
    int Tipo() const { return FTipo; }
    int LarguraModulo() const { return FLarguraModulo; }
    int ErrorLevel() const { return FErrorLevel; }
    // Written values are clamped: model 1..2, module 1..16 dots, level 0..3 (L, M, Q, H).
    void SetTipo(int v);
    void SetLarguraModulo(int v);
    void SetErrorLevel(int v);

private:
    int FTipo = 2, FLarguraModulo = 4, FErrorLevel = 0;
};

struct TFiscConfigLogo {
    bool IgnorarLogo = false;
    std::uint8_t KeyCode1 = 32, KeyCode2 = 32;
    std::uint8_t FatorX = 1, FatorY = 1;
};

struct TFiscConfigGaveta {
    bool SinalInvertido = false;
    std::uint8_t TempoON = 50, TempoOFF = 200;
};

struct TFiscConfigModoPagina {
    int Largura = 0, Altura = 0, Esquerda = 0, Topo = 0;
    TFiscPosDirecao Direcao = TFiscPosDirecao::dirEsquerdaParaDireita;
    std::uint8_t EspacoEntreLinhas = 0;
};

struct TFiscECFConfigBarras {
    bool MostrarCodigo = false;
    int Altura = 0;
    int LarguraLinha = 0;
    int Margem = 0;
};
