#pragma once
// Messages, the input lock, other programs of the terminal and the POS
// printer set-up.
#include <string>

class TFiscPosPrinter;

int Mensagem(int tipo, const std::string& texto);
bool TravaEntrada(const std::string& modo);
void ExecutaPrograma(const std::string& linhaDeComando);
void FechaJanela(const std::string& titulo);
bool ProgramaAtivo(const std::string& executavel);

bool ConfiguraImpressora(TFiscPosPrinter& impressora, const std::string& fabricante, const std::string& porta,
                         const std::string& corte, int colunas, int linhas);
