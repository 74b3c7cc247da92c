#pragma once
// Single-value lookups and next codes, read on the connection given (in its
// default transaction). Table, column and generator names must be plain
// identifiers; values are bound.
#include <string>

class TDbConnection;

int ProximoCodigo(TDbConnection& banco, const std::string& tabela, const std::string& coluna);
int ProximoCodigoCliente(TDbConnection& banco, int tipo);
long long ValorGenerator(TDbConnection& banco, const std::string& generator);
std::string BuscaCampo(TDbConnection& banco, const std::string& tabela, const std::string& campoChave,
                       const std::string& valorChave, const std::string& campoResultado, const std::string& tipo);
std::string ImpressoraCaixa(TDbConnection& banco);
