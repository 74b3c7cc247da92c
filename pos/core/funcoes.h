#pragma once
// Shared routines of the point of sale and the back office: fixed-width text,
// typed numbers and dates, next codes, single-value lookups, dialogs, input
// lock, the print-server process, password scrambling and the POS printer set-up.
#include <functional>
#include <string>
#include <vector>

class TFiscPosPrinter;

// Text (widths count characters; filling never cuts).
std::string AlinhaDireita(const std::string& texto, int largura);
std::string AlinhaEsquerda(const std::string& texto, int largura);
std::string Centraliza(const std::string& texto, const std::string& preenchimento, int largura);
std::string Replica(const std::string& texto, int vezes);
std::string ZerosEsquerda(long long numero, int largura);
std::string CortaTexto(const std::string& texto, int quantidade);
std::string RemoveEspacosDireita(const std::string& texto);
std::string RemoveEspacos(const std::string& texto);
std::string SoNumeros(const std::string& texto);
bool CampoVazio(const std::string& texto);
bool ExisteNaLista(const std::string& texto, const std::vector<std::string>& lista);

// Conversions.
std::string DataSQL(const std::string& data);
double TextoParaValor(const std::string& texto);
std::string ValorSQL(const std::string& texto);
double Arredonda(int casas, double valor);

// Database (on the shared connection and transaction of DM).
int ProximoCodigo(const std::string& tabela, const std::string& coluna);
int ProximoCodigoCliente(int tipo);
long long ValorGenerator(const std::string& generator);
std::string BuscaCampo(const std::string& tabela, const std::string& campoChave, const std::string& valorChave,
                       const std::string& campoResultado, const std::string& tipo);
std::string ImpressoraCaixa();

// Dialogs, input and processes.
int Mensagem(int tipo, const std::string& texto);
bool TravaEntrada(const std::string& modo);
void ExecutaPrograma(const std::string& linhaDeComando);
void FechaJanela(const std::string& titulo);
bool ProgramaAtivo(const std::string& executavel);

// Old scrambled passwords (kept for values stored before hashing).
std::string CodificaSenha(const std::string& senha);
std::string DecodificaSenha(const std::string& senha);

// A stored password checked against the typed one. A hash is verified. An old
// value — plain, or also scrambled by CodificaSenha when `aceitaCodificada` —
// that matches is accepted once: `regrava` receives the hash that replaces it
// (an empty stored value matches only an empty typed one and is kept).
bool ConfereSenhaGuardada(const std::string& digitada, const std::string& guardada, bool aceitaCodificada,
                          const std::function<void(const std::string& hash)>& regrava);

bool ConfiguraImpressora(TFiscPosPrinter& impressora, const std::string& fabricante, const std::string& porta,
                         const std::string& corte, int colunas, int linhas);
