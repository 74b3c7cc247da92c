#pragma once
// How the fiscal writers turn a field value into its text and its alert: the
// shared formatting of the tree writer's AddNode and the text generator's wCampo.
#include <string>

#include "fiscal/xml/FiscTipoCampo.h"
#include "fiscal/xml/FiscValor.h"

struct TFiscCampoFormatado {
    std::string Texto;
    bool Vazio = false;
    bool ConteudoInvalido = false;  // tcEsp text that is not digits only
    int Min = 0;                    // limits in force (decimals add the separator)
    int Max = 0;
};

struct TFiscRegrasCampo {
    char DecimalChar = '.';
    bool SuprimirDecimais = false;
    // The text generator: tcDe1 is a decimal, tcDe7 and tcBool are not
    // written, tcBoolStr and tcDatHorCFe are, and a one-character text can
    // be too short.
    bool Gerador = false;
};

TFiscCampoFormatado FormatarCampo(TFiscTipoCampo tipo, const TFiscValor& valor, int min, int max, int ocorrencias,
                                  const TFiscRegrasCampo& regras);

// The one alert of a formatted field ("" when none).
std::string AlertaCampo(const TFiscCampoFormatado& campo, int ocorrencias, const TFiscValor& valor,
                        const TFiscRegrasCampo& regras);

// One alert line: the pattern with %TAGNIVEL%, %TAG%, %ID%, %MSG% and
// %DESCRICAO% (trimmed) replaced.
std::string LinhaAlerta(const std::string& formato, const std::string& tagNivel, const std::string& ID,
                        const std::string& TAG, const std::string& Descricao, const std::string& Alerta);

inline constexpr const char* CFormatoAlertaPadrao = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
inline constexpr const char* ERR_MSG_VAZIO = "Nenhum valor informado";
inline constexpr const char* ERR_MSG_MENOR = "Tamanho menor que o mínimo permitido";
inline constexpr const char* ERR_MSG_MAIOR = "Tamanho maior que o máximo permitido";
inline constexpr const char* ERR_MSG_INVALIDO = "Conteúdo inválido";
