#pragma once
// Text routines of the point of sale and the back office: fixed-width text,
// typed numbers and dates, and stored passwords. Database lookups are in
// funcoesBanco, dialogs, processes and the printer in funcoesSistema.
#include <functional>
#include <string>
#include <vector>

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
// A typed pt-BR number (FormatBR::ParaNumero); EConvertError naming the text otherwise.
double TextoParaValor(const std::string& texto);
// The places a typed quantity keeps (the database's quantity columns).
inline constexpr int CasasQuantidade = 3;
std::string ValorSQL(const std::string& texto);
double Arredonda(int casas, double valor);

// Old scrambled passwords (kept for values stored before hashing).
std::string CodificaSenha(const std::string& senha);
std::string DecodificaSenha(const std::string& senha);

// A stored password checked against the typed one. A hash is verified. An old
// value — plain, or also scrambled by CodificaSenha when `aceitaCodificada` —
// that matches is accepted once: `regrava` receives the hash that replaces it
// (an empty stored value matches only an empty typed one and is kept).
bool ConfereSenhaGuardada(const std::string& digitada, const std::string& guardada, bool aceitaCodificada,
                          const std::function<void(const std::string& hash)>& regrava);
